# The chat: its parts on their own (offscreen), and the panel in a room with scripted
# participants, with the pictures grabbed under Xvfb.
add_ls_test(tst_chatwidgets SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_chatwidgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ChatTestSupport.h LIBS ls_client_shared LABELS threads)
target_include_directories(tst_chatwidgets PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
target_compile_definitions(tst_chatwidgets PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
if(TARGET ls_testservice)
    add_ls_test(tst_chatroom SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_chatroom.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ChatTestSupport.h LIBS ls_roomfixture
        LABELS display WRAPPER ${LS_DISPLAY_WRAPPER} TIMEOUT 300)
    target_include_directories(tst_chatroom PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
    target_compile_definitions(tst_chatroom PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
