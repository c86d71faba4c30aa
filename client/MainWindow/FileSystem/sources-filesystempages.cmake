# The cloud-drive page and the transcoding-failure notice.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTransStateMsgBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTransStateMsgBox.h)
