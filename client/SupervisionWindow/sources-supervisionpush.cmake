# The supervision list's receiver of push notices.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionPageManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionPageManager.h)
