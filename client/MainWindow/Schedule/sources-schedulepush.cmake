# The schedule pages and their manager (which also receives the push channel's login
# answer), and the course-mate chooser.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewManager.h
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewV2.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScheduleViewV2.h
    ${CMAKE_CURRENT_LIST_DIR}/CourseMateWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CourseMateWidget.h)
