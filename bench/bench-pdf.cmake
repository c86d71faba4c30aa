# PDF pages through the plug-in and the client's page at the drawn width, against pdftoppm.
if(TARGET LSPDFPlugin)
    add_ls_bench(bench_pdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pdf.cpp
        LIBS ls_client ls_pdfplugin_interface Qt5::Test)
    target_compile_definitions(bench_pdf PRIVATE LS_PDF_PLUGIN_DIR="$<TARGET_FILE_DIR:LSPDFPlugin>")
    add_dependencies(bench_pdf LSPDFPlugin)
endif()
