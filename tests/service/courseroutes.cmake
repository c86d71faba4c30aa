# Courses, praise and supervision on the course service.
ls_add_demo_routes(registerCourseRoutes ${CMAKE_CURRENT_LIST_DIR}/CourseRoutes.cpp)
