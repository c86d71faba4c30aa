# Usage events.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Statistic.cpp ${CMAKE_CURRENT_LIST_DIR}/Statistic.h)
