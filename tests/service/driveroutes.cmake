# The cloud drive.
ls_add_demo_routes(registerDriveRoutes ${CMAKE_CURRENT_LIST_DIR}/DriveRoutes.cpp)
