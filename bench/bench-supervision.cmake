# A supervision page of 99 classes peeked at once, against the peeker's own frame rate.
add_ls_bench(bench_supervision
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_supervision.cpp
    LIBS ls_client)
set_target_properties(bench_supervision PROPERTIES BUILD_RPATH "${LS_FRAMEWORKS_DIR}")
