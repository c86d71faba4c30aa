# The thread build's own library for Qt: hand-overs through Qt stay quiet, and races beside
# them are still reported.
if(LS_SANITIZE MATCHES "thread")
    add_ls_test(tst_tsanqt SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tsanqt.cpp LIBS Qt5::Core
        LABELS threads)
    foreach(_race IN ITEMS after-post other-mutex)
        add_test(NAME tst_tsanqt_${_race}
            COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh $<TARGET_FILE:tst_tsanqt> ${_race})
        set_tests_properties(tst_tsanqt_${_race} PROPERTIES LABELS threads TIMEOUT 120
            PASS_REGULAR_EXPRESSION "WARNING: ThreadSanitizer: data race")
    endforeach()
endif()
