# The schedule's receivers of push notices.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CourseNotifier.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseNotifier.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursePagedDataHolder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursePagedDataHolder.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewManager.h)
