# The slide player bridge, scripts and commands without a page.
add_ls_test(tst_pptbridge SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pptbridge.cpp LIBS ls_client)

# The slide player in the web engine, with the fixture player in a package.
add_ls_test(tst_pptwebengine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pptwebengine.cpp
        ${CMAKE_SOURCE_DIR}/tests/service/SlidePlayer/slideplayer.qrc
    LIBS ls_client
    LABELS webengine)
target_include_directories(tst_pptwebengine PRIVATE
    ${CMAKE_SOURCE_DIR}/tests/service ${CMAKE_SOURCE_DIR}/tests/auto/client/MainWindow/Cache)
target_compile_definitions(tst_pptwebengine PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
