# The room-service clients (Qt and plain libcurl) and their records.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CHttpRoomService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CHttpRoomService.h
    ${CMAKE_CURRENT_LIST_DIR}/QtHttpRoomService.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtHttpRoomService.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomServiceRecords.h)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/QtHttpRoomService.cpp
    PROPERTIES COMPILE_DEFINITIONS LS_CLIENT_VERSION="${LS_CLIENT_VERSION}")
target_link_libraries(ls_client_objects PRIVATE ls::rapidjson)
