# The seat-view manager.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PeerViewManager.cpp ${CMAKE_CURRENT_LIST_DIR}/PeerViewManager.h)
