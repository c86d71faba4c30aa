# The base of every courseware window and the watch of its file's conversion.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareBaseWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareBaseWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareFileStatusListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareFileStatusListener.h)
