# Threads, mutexes, clock and sleep for the push engine.
target_sources(Zontra PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/su_platform.cpp
    ${CMAKE_CURRENT_LIST_DIR}/su_platform.h
    ${CMAKE_CURRENT_LIST_DIR}/zontra_export.h)
