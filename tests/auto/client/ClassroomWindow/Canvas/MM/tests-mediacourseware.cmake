# Audio and video courseware: the media toolbar and overlay, driven directly and grabbed.
add_ls_test(tst_mediacourseware
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mediacourseware.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_mediaoverlay.cpp
    LIBS ls_client)
target_include_directories(tst_mediacourseware PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
target_compile_definitions(tst_mediacourseware PRIVATE
    LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
