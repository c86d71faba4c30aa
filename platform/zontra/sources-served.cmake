# The room's wire: a room host that serves the process's rooms over TCP, and the member's side
# of it that a zone frame or a scripted participant joins a served room with.
target_sources(Zontra PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ZontraRoomHost.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomWire.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomWire.h
    ${CMAKE_CURRENT_LIST_DIR}/WireConnection.cpp ${CMAKE_CURRENT_LIST_DIR}/WireConnection.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomHost.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomHost.h
    ${CMAKE_CURRENT_LIST_DIR}/ServedRoom.cpp ${CMAKE_CURRENT_LIST_DIR}/ServedRoom.h)
