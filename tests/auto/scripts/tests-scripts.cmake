# The build scripts: a configure that changes nothing must leave the build up to date.
add_test(NAME tst_configure_twice
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh
            bash ${CMAKE_CURRENT_LIST_DIR}/configure-twice.sh ${CMAKE_SOURCE_DIR} ${CMAKE_COMMAND})
set_tests_properties(tst_configure_twice PROPERTIES TIMEOUT 300)
