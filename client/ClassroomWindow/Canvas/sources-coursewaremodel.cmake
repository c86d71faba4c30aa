# The courseware model shared by the canvas and the courseware windows.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CoursewareType.cpp ${CMAKE_CURRENT_LIST_DIR}/CoursewareType.h)
