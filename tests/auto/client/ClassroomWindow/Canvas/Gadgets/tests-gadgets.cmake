# The classroom's dice, race and timer windows as drawn and handled, under X.
add_ls_test(tst_gadgetviews SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gadgetviews.cpp
    LIBS ls_client_shared Qt5::Multimedia LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_compile_definitions(tst_gadgetviews PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
# The tools in a class: the client with scripted participants on the room fixture.
# (The fixture's fragment is read after this one; it exists wherever the test service does.)
if(TARGET ls_testservice)
    add_ls_test(tst_gadgetsroom SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gadgetsroom.cpp
        LIBS ls_roomfixture Qt5::Multimedia TIMEOUT 300)
endif()
