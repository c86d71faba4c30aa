# Seats: their widgets without a room, and seats, manager and video in a room on the room
# fixture (painting video, so under a display).
add_ls_test(tst_seatwidgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_seatwidgets.cpp LIBS ls_client_shared)
target_include_directories(tst_seatwidgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
add_ls_test(tst_seats SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_seats.cpp LIBS ls_roomfixture
    LABELS display threads timing WRAPPER ${LS_DISPLAY_WRAPPER})
target_include_directories(tst_seats PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
target_compile_definitions(tst_seats PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
