# The answer card's windows as drawn and handled, under X.
add_ls_test(tst_answercardwidgets
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_answercardwidgets.cpp
    LIBS ls_client_shared Qt5::Charts LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_answercardwidgets PRIVATE
    LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
target_include_directories(tst_answercardwidgets PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
# The answer card in a class: the client as teacher, student or staff with scripted
# participants on the room fixture (whose fragment is read after this one).
if(TARGET ls_testservice)
    add_ls_test(tst_answercardroom SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_answercardroom.cpp
        LIBS ls_roomfixture Qt5::Charts LABELS threads TIMEOUT 300)
endif()
