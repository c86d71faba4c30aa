# The receiver of cloud-drive push notices.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileSystemNotifier.cpp ${CMAKE_CURRENT_LIST_DIR}/FileSystemNotifier.h)
