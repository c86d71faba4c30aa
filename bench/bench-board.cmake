# Strokes on the board: latency from participants to the local board, redrawing a full
# whiteboard, and a reconnection restoring 10,000 strokes; each against a plain baseline.
add_ls_bench(bench_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_board.cpp
    LIBS ls_client)
set_target_properties(bench_board PROPERTIES BUILD_RPATH "${LS_FRAMEWORKS_DIR}")
# The tests' stall meter, which leaves out the time the thread waited for a processor.
target_include_directories(bench_board PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/auto/client/ClassroomWindow)
