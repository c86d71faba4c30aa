# The cloud-drive upload bridge to the upload library. The client takes the
# library's Base64 encoder from the real-time library.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploader.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploader.h)
target_link_libraries(ls_client PUBLIC ls_upload Zontra)
