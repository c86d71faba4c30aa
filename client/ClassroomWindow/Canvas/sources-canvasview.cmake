# The classroom canvas and the frame that hosts it.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CanvasView.cpp ${CMAKE_CURRENT_LIST_DIR}/CanvasView.h
    ${CMAKE_CURRENT_LIST_DIR}/CanvasViewClassroom.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CanvasViewSeats.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CanvasViewShare.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CanvasBGView.cpp ${CMAKE_CURRENT_LIST_DIR}/CanvasBGView.h)
