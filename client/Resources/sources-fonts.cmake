# The two fonts the client registers at start are free fonts from Debian's
# packages, installed under the names the client looks for.
set(LS_FONT_SOURCE_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder of the fonts bundled with the client")
set(_ls_font_dir ${CMAKE_BINARY_DIR}/generated/fonts)
configure_file(${LS_FONT_SOURCE_DIR}/DejaVuSans-Bold.ttf ${_ls_font_dir}/DIN-Bold.otf COPYONLY)
string(CONCAT _ls_fonts_qrc
    "<RCC>\n    <qresource prefix=\"/\">\n"
    "        <file alias=\"Qml/Gadgets/Race/Font/DIN-Bold.otf\">DIN-Bold.otf</file>\n"
    "    </qresource>\n</RCC>\n")
ls_write_if_changed(${_ls_font_dir}/fonts.qrc "${_ls_fonts_qrc}")
target_sources(ls_client_rc PRIVATE ${_ls_font_dir}/fonts.qrc)
file(MAKE_DIRECTORY ${LS_RESOURCES_DIR}/Assets/Fonts)
configure_file(${LS_FONT_SOURCE_DIR}/DejaVuSans.ttf ${LS_RESOURCES_DIR}/Assets/Fonts/BoardDefaultFont.ttf COPYONLY)
