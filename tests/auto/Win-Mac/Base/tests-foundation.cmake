foreach(scenario IN ITEMS noconfig env_dev env_test env_rd env_pd env_aliyuntest env_upper
                          five_keys two_equals comments_and_stop)
    add_ls_test(tst_serverconfig_${scenario} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_serverconfig.cpp LIBS ls_base)
    target_compile_definitions(tst_serverconfig_${scenario} PRIVATE LS_SCENARIO="${scenario}")
endforeach()

add_ls_test(tst_locale SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_locale.cpp LIBS ls_base)
target_compile_definitions(tst_locale PRIVATE LS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_ls_test(tst_fileutility SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_fileutility.cpp LIBS ls_base)
if(TARGET ls_testservice)
    add_ls_test(tst_httptransfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_httptransfer.cpp LIBS ls_base ls_testservice)
endif()
