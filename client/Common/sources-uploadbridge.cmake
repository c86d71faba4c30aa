# The cloud-drive upload bridge to the upload library. The client takes the
# library's Base64 encoder from the real-time library.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploader.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploader.h)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FileSystemUploader.cpp
    PROPERTIES COMPILE_DEFINITIONS LS_CLIENT_VERSION="${LS_CLIENT_VERSION}")
target_link_libraries(ls_client_objects PUBLIC ls_upload Zontra)
