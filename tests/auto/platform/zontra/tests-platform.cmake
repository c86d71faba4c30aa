# Threads, mutexes, clock and sleep of the real-time library stand-in.
add_ls_test(tst_zontraplatform
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zontraplatform.cpp
    LIBS Zontra
    LABELS threads)
