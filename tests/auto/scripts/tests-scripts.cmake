# The build scripts: a configure that changes nothing must leave the build up to date.
add_test(NAME tst_configure_twice
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh
            bash ${CMAKE_CURRENT_LIST_DIR}/configure-twice.sh ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND})
set_tests_properties(tst_configure_twice PROPERTIES TIMEOUT 300)

# The trial run: Ctrl+C leaves no program of the bundle running, the log uploader included.
if(TARGET marlo_classroom AND TARGET ls_local_service)
    add_test(NAME tst_run_ends_all
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh
                bash ${CMAKE_CURRENT_LIST_DIR}/run-ends-all.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
    set_tests_properties(tst_run_ends_all PROPERTIES TIMEOUT 600)
endif()

# The test environment runs a failed test again only when the leak checker's own tracer crashed
# and nothing else went wrong; with the leak checker built in, a real test shows the genuine crash.
set(_ls_tracer_probe "")
if(LS_SANITIZE MATCHES "address")
    add_executable(ls_tracerprobe ${CMAKE_CURRENT_LIST_DIR}/tracerprobe.cpp)
    ls_apply_common(ls_tracerprobe)
    target_link_libraries(ls_tracerprobe PRIVATE Qt5::Test)
    set(_ls_tracer_probe $<TARGET_FILE:ls_tracerprobe>)
endif()
add_test(NAME tst_test_env_retry
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh
            bash ${CMAKE_CURRENT_LIST_DIR}/test-env-retry.sh ${CMAKE_SOURCE_DIR} ${_ls_tracer_probe})
set_tests_properties(tst_test_env_retry PROPERTIES TIMEOUT 120)

# Each QtTest program's own time limit is at least the one ctest gives it.
add_test(NAME tst_qtest_limits
    COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/qtest-limits.cmake)
set_tests_properties(tst_qtest_limits PROPERTIES TIMEOUT 60)
