# The classroom window on the room fixture: entering through the room service and the
# real-time stand-in, the launcher's results and refusals, the notices, forced logout,
# leaving; the title bar and the window's size; pictures under Xvfb. A second run enters
# as the student.
if(TARGET ls_testservice)
    add_ls_test(tst_classroom SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_classroom.cpp
        LIBS ls_roomfixture ls_pdfplugin_interface LABELS display timing WRAPPER ${LS_DISPLAY_WRAPPER} TIMEOUT 300)
    target_compile_definitions(tst_classroom PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs"
        LS_PDF_PLUGIN_DIR="$<TARGET_FILE_DIR:LSPDFPlugin>")
    add_dependencies(tst_classroom LSPDFPlugin)
    target_include_directories(tst_classroom PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
    add_test(NAME tst_classroom_student
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh env LS_TEST_AS_STUDENT=1
                ${LS_DISPLAY_WRAPPER} $<TARGET_FILE:tst_classroom> liveEntry endClassOnlyForTeacher)
    set_tests_properties(tst_classroom_student PROPERTIES TIMEOUT 120 LABELS display)
endif()
