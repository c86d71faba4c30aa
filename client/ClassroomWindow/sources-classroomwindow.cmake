# The classroom window's own parts: title bar, class monitor and the replay operations.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomWndTitlebar.cpp ${CMAKE_CURRENT_LIST_DIR}/ClassroomWndTitlebar.h
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomMonitor.cpp ${CMAKE_CURRENT_LIST_DIR}/ClassroomMonitor.h
    ${CMAKE_CURRENT_LIST_DIR}/ClassroomWindowReplay.cpp)
target_sources(ls_client_rc PRIVATE ${CMAKE_SOURCE_DIR}/client/Resources/classroomwindow.qrc)
