# The course records, the course service's answers and their readers.
set(_course ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_course}/../ServiceReplyRules.h
    ${_course}/CourseHttpHelper.cpp ${_course}/CourseHttpHelper.h
    ${_course}/CourseInfo.h
    ${_course}/CourseResponse.h
    ${_course}/MateInfo.h
    ${_course}/PraiseInfo.h
    ${_course}/TeacherInfo.h)
unset(_course)
