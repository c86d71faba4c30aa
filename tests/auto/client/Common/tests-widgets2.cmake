# Floating-window geometry, round images and image scaling, flow layout and row dragging.
add_ls_test(tst_floatingwidgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_floatingwidgets.cpp LIBS ls_client_shared)
add_ls_test(tst_roundimage SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_roundimage.cpp LIBS ls_client_shared
    LABELS threads)
add_ls_test(tst_layouthelpers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_layouthelpers.cpp LIBS ls_client_shared)
