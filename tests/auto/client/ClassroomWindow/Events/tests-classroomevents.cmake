# The classroom window's own notices, drawn under X and grabbed.
add_ls_test(tst_classroomnotices SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_classroomnotices.cpp
    LIBS ls_client LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_include_directories(tst_classroomnotices PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
target_compile_definitions(tst_classroomnotices PRIVATE
    LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
# The window as the receiver of the room's events, with scripted participants on the room
# fixture (whose fragment is read after this one).
if(TARGET ls_testservice)
    add_ls_test(tst_classroomevents SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_classroomevents.cpp
        LIBS ls_roomfixture TIMEOUT 300)
endif()
