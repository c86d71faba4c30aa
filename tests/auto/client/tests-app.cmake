# The application object: its style, the line-edit menu, gestures, Qt Quick types
# and the removal of installer images.
add_ls_test(tst_customapplication
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_customapplication.cpp LIBS ls_client Qt5::Qml)
