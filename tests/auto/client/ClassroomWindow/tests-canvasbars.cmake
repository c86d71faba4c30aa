# The canvas's bars and the toolbar's picker boxes, driven directly; the pictures are
# grabbed under Xvfb.
add_ls_test(tst_canvasbars SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvasbars.cpp LIBS ls_client_shared
    LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_include_directories(tst_canvasbars PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Common)
target_compile_definitions(tst_canvasbars PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
