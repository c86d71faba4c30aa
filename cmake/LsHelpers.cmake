# One helper per kind of target. Sources are listed explicitly by the callers.

set(LS_COMPILE_DEFINITIONS
    QT_NO_CAST_TO_ASCII
    QT_NO_JAVA_STYLE_ITERATORS
    QT_DISABLE_DEPRECATED_BEFORE=0x050E00
    QT_USE_QSTRINGBUILDER
    QT_MESSAGELOGCONTEXT)

function(ls_apply_common target)
    target_compile_definitions(${target} PRIVATE ${LS_COMPILE_DEFINITIONS})
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# add_ls_library(name [STATIC|SHARED] SOURCES ... [LIBS ...] [INCLUDES ...])
function(add_ls_library name)
    cmake_parse_arguments(ARG "SHARED" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(ARG_SHARED)
        add_library(${name} SHARED ${ARG_SOURCES})
        set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${LS_FRAMEWORKS_DIR}")
    else()
        add_library(${name} STATIC ${ARG_SOURCES})
    endif()
    ls_apply_common(${name})
    if(ARG_INCLUDES)
        target_include_directories(${name} PUBLIC ${ARG_INCLUDES})
    endif()
    if(ARG_LIBS)
        target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    endif()
endfunction()

# add_ls_program(name SOURCES ... [LIBS ...]) puts the program into the bundle's MacOS folder.
function(add_ls_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    ls_apply_common(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${LS_PROGRAM_DIR}"
        BUILD_RPATH "$ORIGIN/../Frameworks")
    set_property(GLOBAL APPEND PROPERTY LS_RUN_TARGETS ${name})
endfunction()

# add_ls_plugin(name SOURCES ... [LIBS ...]) puts the shared library into Frameworks.
function(add_ls_plugin name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES})
    ls_apply_common(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY "${LS_FRAMEWORKS_DIR}"
        CXX_VISIBILITY_PRESET hidden)
    set_property(GLOBAL APPEND PROPERTY LS_RUN_TARGETS ${name})
endfunction()

# add_ls_test(name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [WRAPPER cmd...])
# Every test runs offscreen with fresh data and runtime folders. Label "threads": the test runs
# threads of our own (scripts/test-threads.sh runs these under ThreadSanitizer); "display": it
# needs an X server; "timing": it bounds how long CPU-bound work takes or stalls the interface
# thread, with more room in an instrumented build (StallMeter.h: stallBudgetMs,
# kInstrumentedSlowdown), so the test run builds and runs it in the plain build too, where the
# bounds hold at their own values (target ls_timing_tests).
function(add_ls_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;WRAPPER" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    ls_apply_common(${name})
    target_link_libraries(${name} PRIVATE ls_test_support Qt5::Test ${ARG_LIBS} ${CMAKE_DL_LIBS})
    set_property(GLOBAL APPEND PROPERTY LS_TEST_TARGETS ${name})
    set_target_properties(${name} PROPERTIES BUILD_RPATH "${LS_FRAMEWORKS_DIR};${LS_TEST_LIBRARY_DIR}")
    add_test(NAME ${name}
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # Instrumented code runs a few times slower; the tests wait for events, so only their
    # limits grow.
    set(_environment "")
    if(LS_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
    endif()
    # QtTest's watchdog (five minutes unless told) does not start its deadline again between
    # test functions that follow at once, so it bounds the whole run: it gets ctest's limit.
    math(EXPR _watchdog_ms "${ARG_TIMEOUT} * 1000")
    list(APPEND _environment QTEST_FUNCTION_TIMEOUT=${_watchdog_ms})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
        # Tests of our own threads build as one target, ls_thread_tests, for the thread build.
        if("threads" IN_LIST ARG_LABELS)
            set_property(GLOBAL APPEND PROPERTY LS_THREAD_TESTS ${name})
        endif()
        if("timing" IN_LIST ARG_LABELS)
            set_property(GLOBAL APPEND PROPERTY LS_TIMING_TESTS ${name})
            # They measure the interface thread's stalls. AddressSanitizer keeps freed memory
            # in a quarantine of 256 MB and, once a test has freed that much, gives a tenth of
            # it back at a time on whichever thread frees next: after a churn of members, a
            # stall of a second that is the instrument's, not the client's. A small quarantine
            # spreads that out; a use after free is still found within it.
            if(LS_SANITIZE MATCHES "address")
                list(APPEND _environment LS_TEST_ASAN_OPTIONS=quarantine_size_mb=16)
            endif()
        endif()
    endif()
    # The web engine keeps caches and threads of its own until the process ends: tests that
    # start it are not checked for leaks (memory errors still are).
    if("webengine" IN_LIST ARG_LABELS)
        list(APPEND _environment LS_TEST_NO_LEAK_CHECK=1)
    endif()
    if(_environment)
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_environment}")
    endif()
endfunction()

# ls_links_to(<out> <target> <library>): whether <target> links <library>, directly or through
# the link interfaces of what it links.
function(ls_links_to out target library)
    set(queue ${target})
    set(seen "")
    set(found FALSE)
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL library)
            set(found TRUE)
            break()
        endif()
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
            continue()
        endif()
        set(links "")
        if(current STREQUAL target)
            get_target_property(links ${current} LINK_LIBRARIES)
        else()
            get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
        endif()
        foreach(link IN LISTS links)
            # A static library names its private dependencies as $<LINK_ONLY:...>.
            if(link MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
                set(link ${CMAKE_MATCH_1})
            endif()
            if(link AND NOT link MATCHES "[$<>]")
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# ls_share_test_pch(LIBS <library>... HEADERS <header>...): the test programs share one
# precompiled header. gcc takes a precompiled header only where it was made with the same options
# and macro definitions, and where none of the program's further macros appear in it: its owner
# compiles like a test program (an executable with the common definitions, linking <library>...,
# whose macros the headers may test), and only the programs that link those libraries too and add
# no options of their own use it. Call it once, after the last add_ls_test.
function(ls_share_test_pch)
    cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/ls_test_pch.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "int main()\n{\n    return 0;\n}\n")
    add_executable(ls_test_pch EXCLUDE_FROM_ALL ${source})
    ls_apply_common(ls_test_pch)
    set_target_properties(ls_test_pch PROPERTIES AUTOMOC OFF AUTORCC OFF)
    target_link_libraries(ls_test_pch PRIVATE ${ARG_LIBS})
    target_precompile_headers(ls_test_pch PRIVATE ${ARG_HEADERS})
    get_target_property(common_options ls_test_pch COMPILE_OPTIONS)
    get_property(tests GLOBAL PROPERTY LS_TEST_TARGETS)
    foreach(test IN LISTS tests)
        get_target_property(options ${test} COMPILE_OPTIONS)
        set(eligible TRUE)
        if(NOT options STREQUAL common_options)
            set(eligible FALSE)
        endif()
        foreach(library IN LISTS ARG_LIBS)
            ls_links_to(linked ${test} ${library})
            if(NOT linked)
                set(eligible FALSE)
            endif()
        endforeach()
        if(eligible)
            target_precompile_headers(${test} REUSE_FROM ls_test_pch)
        endif()
    endforeach()
endfunction()
