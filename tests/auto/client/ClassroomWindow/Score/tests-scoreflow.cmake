# The score flow in class: score pushes through the push channel, the student's card
# lists and gift choice, the congratulations of command 13 and the teacher's gift
# dialog, in a room on the room fixture; the dialogs are grabbed under Xvfb.
add_ls_test(tst_scoreflow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scoreflow.cpp
    LIBS ls_roomfixture LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_scoreflow PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
