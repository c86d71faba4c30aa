# The classroom's user list: window, tool bar, table, rows and their painting.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UserListView.cpp ${CMAKE_CURRENT_LIST_DIR}/UserListView.h
    ${CMAKE_CURRENT_LIST_DIR}/UserListToolBar.cpp ${CMAKE_CURRENT_LIST_DIR}/UserListToolBar.h
    ${CMAKE_CURRENT_LIST_DIR}/UserListTable.cpp ${CMAKE_CURRENT_LIST_DIR}/UserListTable.h
    ${CMAKE_CURRENT_LIST_DIR}/UserListItemModel.cpp ${CMAKE_CURRENT_LIST_DIR}/UserListItemModel.h
    ${CMAKE_CURRENT_LIST_DIR}/UserListItemDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UserListItemDelegate.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/userlist.qrc)
