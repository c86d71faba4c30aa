# The cloud-drive client and its records.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemHttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemHttpHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemRecords.h)
