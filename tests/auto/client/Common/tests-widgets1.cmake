# Frameless dialogs, stock boxes and toasts, and the small input and label widgets.
add_ls_test(tst_framelessdlg SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_framelessdlg.cpp LIBS ls_client)
add_ls_test(tst_stockboxes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stockboxes.cpp LIBS ls_client)
add_ls_test(tst_smallwidgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_smallwidgets.cpp LIBS ls_client)
