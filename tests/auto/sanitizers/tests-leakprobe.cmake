# LeakSanitizer's suppressions hide nothing of ours: a program that leaks on purpose beneath Qt
# Quick's and the offscreen platform's frames must be reported, with the slow unwinder that reads
# a report's whole stack and lsan.supp alone, and beneath the offscreen platform's frames with the
# quick unwinder too. (Quickly unwound, a leak beneath Qt Quick's frames is one that
# lsan-quick-unwind.supp knowingly hides: see there.)
if(LS_SANITIZE MATCHES "address")
    add_executable(ls_leakprobe ${CMAKE_CURRENT_LIST_DIR}/leakprobe.cpp)
    ls_apply_common(ls_leakprobe)
    target_link_libraries(ls_leakprobe PRIVATE Qt5::Quick Qt5::Widgets)
    foreach(_place IN ITEMS quick paint)
        if(_place STREQUAL "quick")
            set(_bytes 4001)
        else()
            set(_bytes 4002)
        endif()
        set(_unwinds 0)
        if(_place STREQUAL "paint")
            list(APPEND _unwinds 1)
        endif()
        foreach(_unwind IN LISTS _unwinds)
            set(_test tst_leakprobe_${_place})
            if(_unwind STREQUAL "0")
                set(_test ${_test}_slowunwind)
            endif()
            add_test(NAME ${_test}
                COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh
                        $<TARGET_FILE:ls_leakprobe> ${_place})
            set_tests_properties(${_test} PROPERTIES TIMEOUT 120
                ENVIRONMENT "LS_TEST_ASAN_OPTIONS=fast_unwind_on_malloc=${_unwind}"
                PASS_REGULAR_EXPRESSION "Direct leak of ${_bytes} byte")
        endforeach()
    endforeach()
endif()
