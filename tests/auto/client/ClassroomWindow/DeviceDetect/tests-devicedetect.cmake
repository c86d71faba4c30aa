# The device-detection cards and the classroom's device popup on the stand-in's synthetic
# devices, on the room fixture (its fragment is read after this one; it exists wherever the
# test service does). tst_devicedetectgrabs looks at them under X, where the camera
# preview has OpenGL.
if(TARGET ls_testservice)
    add_ls_test(tst_devicedetect
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_devicedetect.cpp
        LIBS ls_roomfixture)
    target_compile_definitions(tst_devicedetect PRIVATE
        LS_BUNDLED_TEST_SOUND="${LS_RESOURCES_DIR}/Assets/Sound/Test.wav")
endif()
if(TARGET ls_testservice)
    add_ls_test(tst_devicedetectgrabs
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_devicedetectgrabs.cpp
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER})
    target_compile_definitions(tst_devicedetectgrabs PRIVATE
        LS_BUNDLED_TEST_SOUND="${LS_RESOURCES_DIR}/Assets/Sound/Test.wav"
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
