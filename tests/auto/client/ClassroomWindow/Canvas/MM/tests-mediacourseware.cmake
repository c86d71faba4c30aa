# Audio and video courseware: the window in a room on the room fixture, over a scripted player
# and over the real one with a clip made at build time; the media toolbar and overlay, driven
# directly and grabbed. The real player runs on the media thread: the test runs under
# ThreadSanitizer too.
if(TARGET ls_testservice)
    set(_media_dir ${CMAKE_BINARY_DIR}/media/tst_mediacourseware)
    ls_make_media(OUTPUT ${_media_dir}/clip.mp4 ARGS ${LS_MEDIA_CLIP_ARGS})
    add_ls_test(tst_mediacourseware
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mediacourseware.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tst_mediawindow.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tst_mediaoverlay.cpp
            ${_media_dir}/clip.mp4
        LIBS ls_roomfixture Qt5::Widgets
        LABELS threads
        TIMEOUT 180)
    target_include_directories(tst_mediacourseware PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
    target_compile_definitions(tst_mediacourseware PRIVATE
        LS_TEST_CLIP="${_media_dir}/clip.mp4"
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
