# The base of the courseware windows over a stub kind with a real layer board: the queue
# of board commands, z-order raises, the bottom bar, the meta record and the panels.
add_ls_test(tst_coursewarebase
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursewarebase.cpp
    LIBS ls_client)
target_include_directories(tst_coursewarebase PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
target_compile_definitions(tst_coursewarebase PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
