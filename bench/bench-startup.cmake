# Start-up of the real client to its login window and, from a remembered login, to its
# main window, and of the whole trial run (scripts/run.sh) to the login window, against a
# plain Qt program that shows one window.
if(TARGET ls_testservice AND TARGET marlo_classroom)
    add_executable(ls_startup_baseline ${CMAKE_CURRENT_LIST_DIR}/startup_baseline.cpp)
    ls_apply_common(ls_startup_baseline)
    target_link_libraries(ls_startup_baseline PRIVATE Qt5::Widgets)
    add_ls_bench(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp
        LIBS ls_client ls_testservice Qt5::Test)
    target_include_directories(bench_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client)
    target_compile_definitions(bench_startup PRIVATE
        LS_CLIENT_PROGRAM="$<TARGET_FILE:marlo_classroom>"
        LS_BASELINE_PROGRAM="$<TARGET_FILE:ls_startup_baseline>"
        LS_FRAMEWORKS_DIR="${LS_FRAMEWORKS_DIR}"
        LS_KEYCHAIN_WRAPPER="${CMAKE_SOURCE_DIR}/tests/auto/client/LoginWindow/with-keychain.sh"
        LS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        LS_BUILD_DIR="${CMAKE_BINARY_DIR}"
        LS_BUILD_TYPE="${CMAKE_BUILD_TYPE}")
    # The trial script runs in this build folder: what it runs is built with the benchmark.
    add_dependencies(bench_startup marlo_classroom ls_startup_baseline ls_run_targets)
endif()
