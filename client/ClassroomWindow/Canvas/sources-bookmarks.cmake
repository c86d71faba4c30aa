# The bookmark list of a courseware window and its rows.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BookmarkItem.cpp ${CMAKE_CURRENT_LIST_DIR}/BookmarkItem.h
    ${CMAKE_CURRENT_LIST_DIR}/BookmarkView.cpp ${CMAKE_CURRENT_LIST_DIR}/BookmarkView.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Resources/bookmark.qrc)
