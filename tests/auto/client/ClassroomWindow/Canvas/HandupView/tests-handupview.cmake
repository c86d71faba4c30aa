# The teacher's hand-up list fed from a room with scripted students, and its pictures
# (under a display).
add_ls_test(tst_handupview SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_handupview.cpp
    LIBS ls_roomfixture LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_handupview PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
