# The PDF reader plug-in over Poppler, loaded by the client at run time, and the interface
# the client compiles against: `#include "IPDFReader.h"`.
add_ls_plugin(LSPDFPlugin
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/Source/IPDFReader.h
        ${CMAKE_CURRENT_LIST_DIR}/Source/PopplerPDFReader.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Source/PopplerPDFReader.h
        ${CMAKE_CURRENT_LIST_DIR}/Source/Rgb888.h
    LIBS PkgConfig::POPPLER_QT5 Qt5::Gui)
set_target_properties(LSPDFPlugin PROPERTIES AUTOMOC OFF VISIBILITY_INLINES_HIDDEN ON)

add_library(ls_pdfplugin_interface INTERFACE)
target_include_directories(ls_pdfplugin_interface INTERFACE ${CMAKE_CURRENT_LIST_DIR}/Source)
