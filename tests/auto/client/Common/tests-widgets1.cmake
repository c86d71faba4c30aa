# Frameless dialogs, stock boxes and toasts, and the small input and label widgets.
add_ls_test(tst_framelessdlg SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_framelessdlg.cpp LIBS ls_client_shared)
add_ls_test(tst_stockboxes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stockboxes.cpp LIBS ls_client_shared)
add_ls_test(tst_smallwidgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_smallwidgets.cpp LIBS ls_client_shared)
# Pictures of the boxes and the toast as a person sees them, with the CJK font.
add_ls_test(tst_widgetgrabs SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_widgetgrabs.cpp LIBS ls_client_shared
    LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_widgetgrabs PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
