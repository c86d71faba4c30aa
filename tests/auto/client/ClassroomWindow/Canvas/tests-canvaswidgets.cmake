# The classroom widgets on the canvas in a room: notices, chat, hand-up, praise ranking,
# score object, seats and the camera layout, screenshots, answer sheet and contest; and
# screen sharing between the canvas and a participant (painting video, so under X).
if(TARGET ls_testservice)
    add_ls_test(tst_canvaswidgets
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvaswidgets.cpp
        LIBS ls_roomfixture
        TIMEOUT 300)
    target_include_directories(tst_canvaswidgets PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/../../Common ${CMAKE_CURRENT_LIST_DIR}/../Chat)
    target_compile_definitions(tst_canvaswidgets PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")

    add_ls_test(tst_canvasshare
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_canvasshare.cpp
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER}
        TIMEOUT 300)
    target_include_directories(tst_canvasshare PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
    target_compile_definitions(tst_canvasshare PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
