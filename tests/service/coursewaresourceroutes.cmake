# The extension sources of web courseware.
ls_add_demo_routes(registerCoursewareSourceRoutes ${CMAKE_CURRENT_LIST_DIR}/CoursewareSourceRoutes.cpp)
