# The classroom tools' records on the course service.
ls_add_demo_routes(registerToolRoutes ${CMAKE_CURRENT_LIST_DIR}/ToolRoutes.cpp)
