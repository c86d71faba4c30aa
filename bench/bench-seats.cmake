# Camera frames of 25 seats through the stand-in, the seat manager and the video displays
# (needs a display with OpenGL), against libyuv's I420Copy of the same frames.
add_ls_bench(bench_seats SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_seats.cpp LIBS ls_client ls::yuv)
set_target_properties(bench_seats PROPERTIES BUILD_RPATH "${LS_FRAMEWORKS_DIR}")
