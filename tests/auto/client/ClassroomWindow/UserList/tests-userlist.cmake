# The user list in a room on the room fixture: rows from the bridge's user signals, clicks
# reaching the room, the carousel switch; its picture is grabbed under Xvfb.
if(TARGET ls_testservice)
    add_ls_test(tst_userlist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_userlist.cpp LIBS ls_roomfixture
        LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
    target_compile_definitions(tst_userlist PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
