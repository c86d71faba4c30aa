# The courseware picker the classroom opens from its tab bar.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceWidget.h)
