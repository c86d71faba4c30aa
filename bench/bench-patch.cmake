# Applying a 20,000-entry update patch (unpacking and the copy into the bundle) against a plain
# minizip extraction of the same patch.
if(TARGET ls_updater)
    add_ls_bench(bench_patch SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_patch.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PlainUnzip.h LIBS ls_updater PkgConfig::MINIZIP)
    target_include_directories(bench_patch PRIVATE ${CMAKE_SOURCE_DIR}/Updater
        ${CMAKE_SOURCE_DIR}/tests/auto/client/MainWindow/Cache)
endif()
