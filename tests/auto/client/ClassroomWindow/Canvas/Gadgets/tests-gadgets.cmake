# The classroom's dice, race and timer windows as drawn and handled, under X.
add_ls_test(tst_gadgetviews SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gadgetviews.cpp
    LIBS ls_client Qt5::Multimedia LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_gadgetviews PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
