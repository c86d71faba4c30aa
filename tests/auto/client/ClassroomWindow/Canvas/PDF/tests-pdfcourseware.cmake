# PDF and word-processor documents: the plug-in through the client's reader, the page book
# and its board, the window on local files, and the bookmark list. A second run without
# the plug-in checks its absence (the library loads once a process).
add_ls_test(tst_pdfcourseware
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pdfcourseware.cpp ${CMAKE_CURRENT_LIST_DIR}/PdfMaker.h
        ${CMAKE_CURRENT_LIST_DIR}/tst_pdfbook.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_pdfview.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_bookmarks.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_pdfmissing.cpp
    LIBS ls_client_shared ls_pdfplugin_interface
    LABELS threads)
target_include_directories(tst_pdfcourseware PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
target_compile_definitions(tst_pdfcourseware PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs"
    LS_PDF_PLUGIN_DIR="$<TARGET_FILE_DIR:LSPDFPlugin>")
add_dependencies(tst_pdfcourseware LSPDFPlugin)
add_test(NAME tst_pdfcourseware_missing
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh env LS_PDF_MISSING=1
        $<TARGET_FILE:tst_pdfcourseware>)
set_tests_properties(tst_pdfcourseware_missing PROPERTIES TIMEOUT 120)

# The PDF, word-processor and whiteboard windows in a class: positions between the client
# under test and scripted participants, documents fetched through the cache and waiting
# for their conversion.
if(TARGET ls_testservice)
    add_ls_test(tst_pdfroom
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pdfroom.cpp
        LIBS ls_roomfixture ls_pdfplugin_interface)
    target_include_directories(tst_pdfroom PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
    target_compile_definitions(tst_pdfroom PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs"
        LS_PDF_PLUGIN_DIR="$<TARGET_FILE_DIR:LSPDFPlugin>")
    add_dependencies(tst_pdfroom LSPDFPlugin)
endif()
