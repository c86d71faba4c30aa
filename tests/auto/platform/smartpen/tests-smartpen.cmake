# The stand-in pen kit: its reports, their thread and order, and its test control.
add_ls_test(tst_robotpenkit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_robotpenkit.cpp
    LIBS RobotPenSDK Qt5::Core
    LABELS threads)
