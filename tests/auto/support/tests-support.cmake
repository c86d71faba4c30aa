# What every test program links: messages of other threads reach the test log safely.
add_ls_test(tst_threadmessages SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_threadmessages.cpp
    LIBS Qt5::Core LABELS threads)
