# Ending a program on SIGTERM and SIGINT, also while its interface thread does not answer.
target_sources(ls_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/QuitOnSignal.cpp ${CMAKE_CURRENT_LIST_DIR}/QuitOnSignal.h)
