# The download helper that owners keep for their downloads.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DownloadHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/DownloadHelper.h)
