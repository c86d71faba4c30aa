# The record of a supervised class, filled from push messages.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionCourseInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SupervisionCourseInfo.h)
