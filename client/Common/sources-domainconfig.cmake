# The domain and upload configuration files fetched at start.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DomainConfig.cpp ${CMAKE_CURRENT_LIST_DIR}/DomainConfig.h
    ${CMAKE_CURRENT_LIST_DIR}/UploadConfig.cpp ${CMAKE_CURRENT_LIST_DIR}/UploadConfig.h)
