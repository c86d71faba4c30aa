# The real-time bridge against the zone frame, the rotating stage and its editor, on the
# room fixture.
add_ls_test(tst_zoneframewrapper SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zoneframewrapper.cpp
    LIBS ls_roomfixture LABELS threads timing)

# The line of the room's events by itself: what merges as it comes and what keeps its place.
add_ls_test(tst_roomeventqueue SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_roomeventqueue.cpp
    ${CMAKE_SOURCE_DIR}/client/Common/Zone/RoomEventQueue.cpp LIBS Zontra)
target_include_directories(tst_roomeventqueue PRIVATE ${CMAKE_SOURCE_DIR}/client)

# What the client takes from the room and refuses as it arrives.
add_ls_test(tst_roomintake SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_roomintake.cpp
    ${CMAKE_SOURCE_DIR}/client/Common/Zone/RoomIntake.cpp)
target_include_directories(tst_roomintake PRIVATE ${CMAKE_SOURCE_DIR}/client)
