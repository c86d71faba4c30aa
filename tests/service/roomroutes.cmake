# The room service.
ls_add_demo_routes(registerRoomRoutes ${CMAKE_CURRENT_LIST_DIR}/RoomRoutes.cpp)
