# The camera strip: its layout with placeholders, scroll buttons and the share window's
# hide/show button.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CameraView.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraView.h
    ${CMAKE_CURRENT_LIST_DIR}/CameraViewLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/CameraViewLayout.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoHideBtn.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoHideBtn.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Resources/cameraview.qrc)
