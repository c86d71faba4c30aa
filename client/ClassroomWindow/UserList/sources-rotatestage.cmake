# The rotating stage and its interval editor.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/RotateStageManager.cpp ${CMAKE_CURRENT_LIST_DIR}/RotateStageManager.h
    ${CMAKE_CURRENT_LIST_DIR}/CarouselTimeWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/CarouselTimeWidget.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/rotatestage.qrc)
