# The extension sources of web courseware and the identity put into their addresses.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareHostConfig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareHostConfig.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceUrlMaker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceUrlMaker.h)
