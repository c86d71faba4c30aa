# Download tasks and the registry of running downloads.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DownloadTask.cpp ${CMAKE_CURRENT_LIST_DIR}/DownloadTask.h
    ${CMAKE_CURRENT_LIST_DIR}/GlobalDownloadManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GlobalDownloadManager.h
    ${CMAKE_CURRENT_LIST_DIR}/ProcessTemporary.cpp ${CMAKE_CURRENT_LIST_DIR}/ProcessTemporary.h)
