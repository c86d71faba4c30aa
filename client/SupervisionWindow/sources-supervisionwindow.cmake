# The supervision window.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/SupervisionWindow.h)
