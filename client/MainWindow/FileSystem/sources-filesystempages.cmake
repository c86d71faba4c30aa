# The cloud-drive page with its option bar and breadcrumb, the file table with its
# companions, and the transcoding-failure notice.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemOptionWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemOptionWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTraceWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTraceWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableView.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableHeaderView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableHeaderView.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableDragDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableDragDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemMovie.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemMovie.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableMsgWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableMsgWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemToolTip.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemToolTip.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTransStateMsgBox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTransStateMsgBox.h)
