# The camera strip with its placeholders and the seats' placement and motion, in a room on
# the room fixture (the seats paint video, so under a display).
add_ls_test(tst_cameraview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_cameraview.cpp LIBS ls_roomfixture
    LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_cameraview PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
