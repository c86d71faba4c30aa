# The screen-share windows, driven as the canvas's share path drives them, in a room on the
# room fixture (the view paints video and the layer lets the mouse through, so under X).
if(TARGET ls_testservice)
    add_ls_test(tst_screenshare
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_screenshare.cpp ${CMAKE_CURRENT_LIST_DIR}/ShareCanvas.h
        LIBS ls_roomfixture
        LABELS display threads
        WRAPPER ${LS_DISPLAY_WRAPPER})
    target_include_directories(tst_screenshare PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
    target_compile_definitions(tst_screenshare PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
