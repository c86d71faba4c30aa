# The classroom canvas in a room: opening, raising and closing courseware windows, their
# records in the room's store, a late joiner's snapshot, the notices of a closed window,
# and the canvas's own rules.
if(TARGET ls_testservice)
    add_ls_test(tst_canvasview
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvasview.cpp
        LIBS ls_roomfixture
        LABELS webengine
        TIMEOUT 180)
    target_include_directories(tst_canvasview PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
    target_compile_definitions(tst_canvasview PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
