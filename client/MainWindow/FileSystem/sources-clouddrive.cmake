# The cloud drive: file records, the one folder model, the push notices and the
# kind icons.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileItem.cpp ${CMAKE_CURRENT_LIST_DIR}/FileItem.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/GlobalFileSystemModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalFileSystemModel.h
    ${CMAKE_CURRENT_LIST_DIR}/Notifier/FileStatusInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/Notifier/FileSystemNotifier.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Notifier/FileSystemNotifier.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/filesystem.qrc)
