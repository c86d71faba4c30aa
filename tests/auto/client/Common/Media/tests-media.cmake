# The media adapter: the clip and a sound made by ffmpeg at build time, the sound also as a Qt
# resource, and the local service for streams.
set(_media_dir ${CMAKE_BINARY_DIR}/media/tst_mediaplayer)
ls_make_media(OUTPUT ${_media_dir}/clip.mp4 ARGS ${LS_MEDIA_CLIP_ARGS})
ls_make_media(OUTPUT ${_media_dir}/beep.wav ARGS ${LS_MEDIA_BEEP_ARGS})
ls_make_media(OUTPUT ${_media_dir}/late-index.mp4 ARGS ${LS_MEDIA_LATE_INDEX_CLIP_ARGS})
add_ls_test(tst_mediaplayer
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/tst_mediaplayer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ScriptedMediaPlayer.h
        ${_media_dir}/clip.mp4
        ${_media_dir}/late-index.mp4
    LIBS ls_client_shared ls_testservice Qt5::Multimedia Qt5::Widgets
    LABELS threads)
ls_add_generated_resources(tst_mediaplayer NAME tst_mediaplayer_media PREFIX /media
    FILES ${_media_dir}/beep.wav)
target_compile_definitions(tst_mediaplayer PRIVATE
    LS_TEST_CLIP="${_media_dir}/clip.mp4"
    LS_TEST_LATE_INDEX_CLIP="${_media_dir}/late-index.mp4"
    LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
