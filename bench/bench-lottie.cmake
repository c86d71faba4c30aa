# Lottie render thread against rlottie's renderSync; video frame upload against I420Copy.
add_ls_bench(bench_lottie SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_lottie.cpp LIBS ls_client)
target_compile_definitions(bench_lottie PRIVATE LS_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
add_ls_bench(bench_videodisplay SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_videodisplay.cpp
    LIBS ls_client Qt5::Test)
