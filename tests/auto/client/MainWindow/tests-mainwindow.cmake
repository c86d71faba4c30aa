# The main window on the room fixture: logout roads, the nick-name rule and prompt,
# the settings panel, the navigation bar, the menu, the about box and the pages.
if(TARGET ls_roomfixture)
    add_ls_test(tst_mainwindow
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindow.cpp
        LIBS ls_roomfixture
        TIMEOUT 300)
endif()
# The same windows as drawn under X, grabbed into widget-grabs/.
if(TARGET ls_roomfixture)
    add_ls_test(tst_mainwindowgrabs
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindowgrabs.cpp
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER})
    target_compile_definitions(tst_mainwindowgrabs PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
