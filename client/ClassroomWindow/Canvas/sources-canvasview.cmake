# The classroom canvas.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CanvasView.cpp ${CMAKE_CURRENT_LIST_DIR}/CanvasView.h)
