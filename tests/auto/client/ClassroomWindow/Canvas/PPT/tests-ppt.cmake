# The slide player bridge, scripts and commands without a page.
add_ls_test(tst_pptbridge SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pptbridge.cpp LIBS ls_client_shared)

# The slide player in the web engine: the fixture player in its package, then the slide
# window in a class through the room fixture, and the canvas's bars beside a deck and a PDF.
# (The fixture's fragment is read after this one; it exists wherever the test service does.)
if(TARGET ls_testservice)
    add_ls_test(tst_pptwebengine
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pptwebengine.cpp
            ${CMAKE_SOURCE_DIR}/tests/service/SlidePlayer/slideplayer.qrc
            ${CMAKE_SOURCE_DIR}/tests/auto/client/MainWindow/Cache/ZipFixture.h
        LIBS ls_roomfixture
        LABELS webengine
        TIMEOUT 300)
    target_include_directories(tst_pptwebengine PRIVATE ${CMAKE_SOURCE_DIR}/tests/service
        ${CMAKE_SOURCE_DIR}/tests/auto/client/Common
        ${CMAKE_SOURCE_DIR}/tests/auto/client/MainWindow/Cache)
    target_compile_definitions(tst_pptwebengine PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs"
        LS_PDF_PLUGIN_DIR="$<TARGET_FILE_DIR:LSPDFPlugin>")
    add_dependencies(tst_pptwebengine LSPDFPlugin)
endif()
