# The base of the courseware windows over a stub kind with a real layer board: the queue
# of board commands, z-order raises, the bottom bar, the meta record and the panels.
add_ls_test(tst_coursewarebase
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursewarebase.cpp
    LIBS ls_client_shared)
target_include_directories(tst_coursewarebase PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
target_compile_definitions(tst_coursewarebase PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
# Courseware windows and sources in a room on the room fixture: downloads, the watch of a
# conversion, the meta and state records, the sources' list and the addresses made for them.
if(TARGET ls_testservice)
    add_ls_test(tst_coursewareroom
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursewareroom.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tst_coursewareroom.h
            ${CMAKE_CURRENT_LIST_DIR}/../../CoursewareSource/tst_coursewaresources.cpp
        LIBS ls_roomfixture)
endif()
