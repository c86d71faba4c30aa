# PDF and word-processor documents: the plug-in's loader and readers, the page book and
# its board, and the window.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PDFPlugin.cpp ${CMAKE_CURRENT_LIST_DIR}/PDFPlugin.h
    ${CMAKE_CURRENT_LIST_DIR}/PDFReader.cpp ${CMAKE_CURRENT_LIST_DIR}/PDFReader.h
    ${CMAKE_CURRENT_LIST_DIR}/PDFPage.cpp ${CMAKE_CURRENT_LIST_DIR}/PDFPage.h
    ${CMAKE_CURRENT_LIST_DIR}/PDFPageRenderer.cpp ${CMAKE_CURRENT_LIST_DIR}/PDFPageRenderer.h
    ${CMAKE_CURRENT_LIST_DIR}/PDFBook.cpp ${CMAKE_CURRENT_LIST_DIR}/PDFBook.h
    ${CMAKE_CURRENT_LIST_DIR}/PDFBoardView.cpp ${CMAKE_CURRENT_LIST_DIR}/PDFBoardView.h
    ${CMAKE_CURRENT_LIST_DIR}/PDFView.cpp ${CMAKE_CURRENT_LIST_DIR}/PDFView.h)
# Only the interface's header: the library itself is loaded by name.
target_link_libraries(ls_client_objects PRIVATE ls_pdfplugin_interface)
