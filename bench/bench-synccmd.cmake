# Compiles the codec itself with optimisation, so the comparison with Qt's release build is
# fair whatever the project's build type.
get_property(LS_SYNCCMD_SOURCES GLOBAL PROPERTY LS_SYNCCMD_SOURCES)
add_ls_bench(bench_synccmd
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_synccmd.cpp ${LS_SYNCCMD_SOURCES}
    LIBS Qt5::Core ls::rapidjson)
target_include_directories(bench_synccmd PRIVATE
    ${CMAKE_SOURCE_DIR}/client ${CMAKE_SOURCE_DIR}/tests/auto/client/Common/Sync)
target_compile_options(bench_synccmd PRIVATE -O2)
target_compile_definitions(bench_synccmd PRIVATE NDEBUG)
