# The one upload queue of the cloud drive and its window.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UploadFileInfoItem.cpp ${CMAKE_CURRENT_LIST_DIR}/UploadFileInfoItem.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadTableModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadTableDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadTableDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadTableView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadTableView.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploadWidget.h)
# The classroom's upload window, which follows its files until the service has them.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassRoomUploadWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ClassRoomUploadWidget.h)
