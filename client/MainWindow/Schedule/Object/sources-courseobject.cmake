# The shared course object of the schedule.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CourseInfoObject.cpp ${CMAKE_CURRENT_LIST_DIR}/CourseInfoObject.h)
