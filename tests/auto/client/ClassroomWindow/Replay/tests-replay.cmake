# Replays of past classes: the position store, the recording's path, the download and the
# replay window in a room whose recording scripted participants made; the panels are
# grabbed under Xvfb.
if(TARGET ls_testservice)
    add_ls_test(tst_replay SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_replay.cpp LIBS ls_roomfixture
        LABELS display threads WRAPPER ${LS_DISPLAY_WRAPPER} TIMEOUT 300)
    target_include_directories(tst_replay PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common
        ${CMAKE_CURRENT_LIST_DIR}/../Chat)
    target_compile_definitions(tst_replay PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
