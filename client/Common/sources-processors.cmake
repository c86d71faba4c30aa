# The processors the process may use, for the sizes of its helper pools.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UsableProcessors.cpp ${CMAKE_CURRENT_LIST_DIR}/UsableProcessors.h)
