# The application object: its style, the line-edit menu, gestures, Qt Quick types
# and the removal of installer images.
add_ls_test(tst_customapplication
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_customapplication.cpp LIBS ls_client Qt5::Qml)
# The cache ageing pass and the clear-all task.
add_ls_test(tst_diskspace SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_diskspace.cpp LIBS ls_client)
