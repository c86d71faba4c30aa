# The zone frame: a room service (in-process, or a room host's over a socket) with synthetic
# devices, video, replay and the supervision peeker, plus the machine information and Base64 the
# client takes.
target_sources(Zontra PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ZontraTypes.h
    ${CMAKE_CURRENT_LIST_DIR}/IWBZoneEvent.h
    ${CMAKE_CURRENT_LIST_DIR}/IEndpointDevEventCB.h
    ${CMAKE_CURRENT_LIST_DIR}/IVideoFilter.h
    ${CMAKE_CURRENT_LIST_DIR}/IZoneFrame.h
    ${CMAKE_CURRENT_LIST_DIR}/IPeeker.h
    ${CMAKE_CURRENT_LIST_DIR}/SystemInfo.h
    ${CMAKE_CURRENT_LIST_DIR}/ZontraTestControl.h
    ${CMAKE_CURRENT_LIST_DIR}/Dispatcher.cpp ${CMAKE_CURRENT_LIST_DIR}/Dispatcher.h
    ${CMAKE_CURRENT_LIST_DIR}/Faults.cpp ${CMAKE_CURRENT_LIST_DIR}/Faults.h
    ${CMAKE_CURRENT_LIST_DIR}/GraphRecord.cpp ${CMAKE_CURRENT_LIST_DIR}/GraphRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/Room.cpp ${CMAKE_CURRENT_LIST_DIR}/Room.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomRules.h ${CMAKE_CURRENT_LIST_DIR}/UserTable.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomAccess.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomAccess.h
    ${CMAKE_CURRENT_LIST_DIR}/Recording.cpp ${CMAKE_CURRENT_LIST_DIR}/Recording.h
    ${CMAKE_CURRENT_LIST_DIR}/SyntheticFrame.cpp ${CMAKE_CURRENT_LIST_DIR}/SyntheticFrame.h
    ${CMAKE_CURRENT_LIST_DIR}/VideoPump.cpp ${CMAKE_CURRENT_LIST_DIR}/VideoPump.h
    ${CMAKE_CURRENT_LIST_DIR}/ReplayPlayer.cpp ${CMAKE_CURRENT_LIST_DIR}/ReplayPlayer.h
    ${CMAKE_CURRENT_LIST_DIR}/ZoneFrame.cpp ${CMAKE_CURRENT_LIST_DIR}/ZoneFrame.h
    ${CMAKE_CURRENT_LIST_DIR}/ZoneFrameEntry.cpp ${CMAKE_CURRENT_LIST_DIR}/ZoneFrameRegistry.h
    ${CMAKE_CURRENT_LIST_DIR}/TestControl.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Peeker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SystemInfo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ZontraBase64.cpp)
