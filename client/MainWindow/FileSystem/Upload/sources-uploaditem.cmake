# One queued cloud-drive upload.
target_sources(ls_client PRIVATE ${CMAKE_CURRENT_LIST_DIR}/UploadFileInfoItem.h)
