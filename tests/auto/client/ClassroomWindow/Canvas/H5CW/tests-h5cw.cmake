# Web courseware and the courseware picker. Without a page: the bridge's parsers, the page
# bar and the picker's checks of drive files. In the web engine: the fixture pages in a
# class through the room fixture.
# (The fixture's fragment is read after this one; it exists wherever the test service does.)
if(TARGET ls_testservice)
    add_ls_test(tst_h5cwheadless
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_h5cwheadless.cpp
        LIBS ls_roomfixture
        TIMEOUT 300)
    target_include_directories(tst_h5cwheadless PRIVATE ${CMAKE_SOURCE_DIR}/tests/service
        ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
    target_compile_definitions(tst_h5cwheadless PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
    add_ls_test(tst_h5cwwebengine
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_h5cwwebengine.cpp
        LIBS ls_roomfixture
        LABELS webengine
        TIMEOUT 300)
    target_include_directories(tst_h5cwwebengine PRIVATE ${CMAKE_SOURCE_DIR}/tests/service
        ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
    target_compile_definitions(tst_h5cwwebengine PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
