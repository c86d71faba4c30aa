# How the client's allocator gives memory back to the system.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HeapRelease.cpp ${CMAKE_CURRENT_LIST_DIR}/HeapRelease.h)
