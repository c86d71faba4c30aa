# The screenshot tool on an X display whose screen it grabs.
add_ls_test(tst_screenshot
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_screenshot.cpp
    LIBS ls_client_shared
    LABELS display
    WRAPPER ${LS_DISPLAY_WRAPPER})
target_include_directories(tst_screenshot PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
target_compile_definitions(tst_screenshot PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
# The same tool on a screen scaled by 2: its pictures are in device pixels.
add_test(NAME tst_screenshot_ratio2
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh ${LS_DISPLAY_WRAPPER} QT_SCALE_FACTOR=2
        $<TARGET_FILE:tst_screenshot> deviceRatioTwo)
set_tests_properties(tst_screenshot_ratio2 PROPERTIES TIMEOUT 300 LABELS display)
