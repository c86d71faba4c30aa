# The canvas's notices when a mini-game or web courseware window closes.
ls_add_demo_routes(registerCanvasRoutes ${CMAKE_CURRENT_LIST_DIR}/CanvasRoutes.cpp)
