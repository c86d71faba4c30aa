# The cloud-drive upload bridge to the upload library. Base64 comes from
# ls_upload_base64 until the real-time library exports it.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploader.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemUploader.h)
target_link_libraries(ls_client PUBLIC ls_upload ls_upload_base64)
