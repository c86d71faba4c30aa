# The course service client's requests and their request records.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CourseHttpHelperRequests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CourseRequest.h)
