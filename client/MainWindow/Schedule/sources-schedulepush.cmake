# The schedule page's receiver of the push channel's login answer.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewManager.h)
