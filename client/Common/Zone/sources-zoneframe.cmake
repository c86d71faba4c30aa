# The bridge to the real-time library.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ZoneFrameWrapper.cpp ${CMAKE_CURRENT_LIST_DIR}/ZoneFrameWrapper.h
    ${CMAKE_CURRENT_LIST_DIR}/GraphSnapshot.cpp ${CMAKE_CURRENT_LIST_DIR}/GraphSnapshot.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomEventQueue.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomEventQueue.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomIntake.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomIntake.h
    ${CMAKE_CURRENT_LIST_DIR}/RoomUser.h)
target_link_libraries(ls_client_objects PUBLIC Zontra)
