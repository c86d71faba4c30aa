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

# Ending on SIGTERM and Ctrl+C, also while the interface thread does not answer: a program in a
# process of its own, whose interface thread the test chooses to block.
add_executable(ls_signal_helper ${CMAKE_CURRENT_LIST_DIR}/signal_helper.cpp)
ls_apply_common(ls_signal_helper)
target_link_libraries(ls_signal_helper PRIVATE ls_base)
add_ls_test(tst_quitonsignal SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_quitonsignal.cpp LIBS ls_base)
target_compile_definitions(tst_quitonsignal PRIVATE
    LS_SIGNAL_HELPER="$<TARGET_FILE:ls_signal_helper>")
add_dependencies(tst_quitonsignal ls_signal_helper)
