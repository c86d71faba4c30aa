# The answer sheet in a class, as teacher and as student, on the room fixture, with
# pictures of the teacher's panel and the sheet (under X).
if(TARGET ls_testservice)
    add_ls_test(tst_answersheet SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_answersheet.cpp
        LIBS ls_roomfixture LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
    target_include_directories(tst_answersheet PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/auto/client/ClassroomWindow/Board)
    target_compile_definitions(tst_answersheet PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
