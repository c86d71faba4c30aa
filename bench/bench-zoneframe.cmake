# Graph events and room snapshots from the real-time library to the GUI thread.
add_ls_bench(bench_zoneframe
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_zoneframe.cpp
    LIBS ls_client)
set_target_properties(bench_zoneframe PROPERTIES BUILD_RPATH "${LS_FRAMEWORKS_DIR}")
