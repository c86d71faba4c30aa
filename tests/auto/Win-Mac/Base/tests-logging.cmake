# Program identity, single instance, command line, log, log-upload records and
# update information.
add_executable(ls_instance_helper ${CMAKE_CURRENT_LIST_DIR}/instance_helper.cpp)
ls_apply_common(ls_instance_helper)
target_link_libraries(ls_instance_helper PRIVATE ls_base)

add_ls_test(tst_argumentparser SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_argumentparser.cpp LIBS ls_base)
add_ls_test(tst_logrecord SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_logrecord.cpp LIBS ls_base)

foreach(test IN ITEMS tst_singleinstance tst_updateutility)
    add_ls_test(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp LIBS ls_base)
    target_compile_definitions(${test} PRIVATE LS_INSTANCE_HELPER="$<TARGET_FILE:ls_instance_helper>")
    add_dependencies(${test} ls_instance_helper)
endforeach()

# The log starts the log uploader from its own program folder: the log tests run
# from a folder that holds a stand-in for it.
set(LS_LOG_TEST_DIR ${CMAKE_CURRENT_BINARY_DIR}/logtest)
add_executable(ls_stub_loguploader ${CMAKE_CURRENT_LIST_DIR}/stub_loguploader.c)
set_target_properties(ls_stub_loguploader PROPERTIES
    OUTPUT_NAME marlo_classroom_loguploader RUNTIME_OUTPUT_DIRECTORY ${LS_LOG_TEST_DIR})
foreach(test IN ITEMS tst_log tst_log_debug)
    add_ls_test(${test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LogTestSupport.h LIBS ls_base LABELS threads)
    set_target_properties(${test} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LS_LOG_TEST_DIR})
    add_dependencies(${test} ls_stub_loguploader)
endforeach()
