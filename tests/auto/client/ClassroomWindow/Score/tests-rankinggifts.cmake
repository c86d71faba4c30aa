# The praise ranking and the teacher's gift table, in a room on the room fixture; the
# windows are grabbed under Xvfb.
add_ls_test(tst_rankinggifts SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rankinggifts.cpp
    LIBS ls_roomfixture LABELS display threads WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_rankinggifts PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
