# The push channel, logging through the client's callback, against a plain TCP socket pair
# carrying the same frames.
if(TARGET ls_testservice)
    add_ls_bench(bench_push SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_push.cpp
        LIBS ls_client ls_reliable ls_testservice Qt5::Network)
endif()
