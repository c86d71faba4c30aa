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
    set_tests_properties(tst_run_ends_all PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
