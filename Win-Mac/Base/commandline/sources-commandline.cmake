target_sources(ls_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CArgumentParser.cpp ${CMAKE_CURRENT_LIST_DIR}/CArgumentParser.h)
