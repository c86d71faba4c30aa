# Unpacking a 50 MB courseware package of 2,000 files through the cache's unzip task against
# a plain minizip extraction loop. The task is compiled here with optimisation so the
# comparison holds whatever the project's build type.
set(_cache ${CMAKE_SOURCE_DIR}/client/MainWindow/Schedule/Cache)
add_ls_bench(bench_zip
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_zip.cpp ${CMAKE_CURRENT_LIST_DIR}/PlainUnzip.h
            ${_cache}/UncompressZipTask.cpp ${_cache}/UncompressZipTask.h
            ${CMAKE_SOURCE_DIR}/client/Common/TaskHandOver.cpp
    LIBS Qt5::Core PkgConfig::MINIZIP)
target_include_directories(bench_zip PRIVATE ${CMAKE_SOURCE_DIR}/client
    ${CMAKE_SOURCE_DIR}/tests/auto/client/MainWindow/Cache)
target_compile_options(bench_zip PRIVATE -O2)
unset(_cache)
