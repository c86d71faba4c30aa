# The whiteboard engine: its encodings and counters, its scene, views and markers,
# smart pens (the bridge over the stand-in kit, samples on a board, the pen picker), and
# strokes with their graph events.
add_ls_test(tst_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_board.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_boardmodel.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_boardscene.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_smartpen.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_boardwriting.cpp ${CMAKE_CURRENT_LIST_DIR}/GraphEventBytes.h
    LIBS ls_client)
target_include_directories(tst_board PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
target_compile_definitions(tst_board PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
# The board in a room: identities and object-id blocks, on the room fixture.
if(TARGET ls_testservice)
    add_ls_test(tst_boardroom SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardroom.cpp
        LIBS ls_roomfixture)
    target_compile_definitions(tst_boardroom PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
