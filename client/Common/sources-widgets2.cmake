# Floating-window geometry, round images and image scaling, flow layout and row dragging.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PointerPos.h
    ${CMAKE_CURRENT_LIST_DIR}/MoveableWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/MoveableWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/ScaleHelper.cpp ${CMAKE_CURRENT_LIST_DIR}/ScaleHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/ScalableWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/ScalableWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/ResizableWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/ResizableWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/UIView.cpp ${CMAKE_CURRENT_LIST_DIR}/UIView.h
    ${CMAKE_CURRENT_LIST_DIR}/DraggableWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/DraggableWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.h
    ${CMAKE_CURRENT_LIST_DIR}/LoadFailedImageSet.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadFailedImageSet.h
    ${CMAKE_CURRENT_LIST_DIR}/ImageScalingTask.cpp ${CMAKE_CURRENT_LIST_DIR}/ImageScalingTask.h
    ${CMAKE_CURRENT_LIST_DIR}/TaskHandOver.cpp ${CMAKE_CURRENT_LIST_DIR}/TaskHandOver.h
    ${CMAKE_CURRENT_LIST_DIR}/RoundImgLabel.cpp ${CMAKE_CURRENT_LIST_DIR}/RoundImgLabel.h
    ${CMAKE_CURRENT_LIST_DIR}/FlowLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/FlowLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/TableDragDelegate.cpp ${CMAKE_CURRENT_LIST_DIR}/TableDragDelegate.h
)
