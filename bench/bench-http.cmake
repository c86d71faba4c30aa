# Small JSON POSTs through the client's HTTP engine against a plain libcurl multi loop.
if(TARGET ls_testservice)
    add_ls_bench(bench_http SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_http.cpp
        LIBS ls_client ls_testservice PkgConfig::CURL)
endif()
