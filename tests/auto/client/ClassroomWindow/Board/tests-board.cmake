# The whiteboard engine: its encodings and counters, its scene, views and markers,
# smart pens (the bridge over the stand-in kit, samples on a board, the pen picker), and
# strokes with their graph events, the bridge to the recogniser, and the standard objects
# (frames, rubber band, shapes, stickers, text, pictures), and audio and video with their
# widgets and engine (a clip made at build time plays through the real player).
set(_board_media_dir ${CMAKE_BINARY_DIR}/media/tst_board)
ls_make_media(OUTPUT ${_board_media_dir}/clip.mp4 ARGS ${LS_MEDIA_CLIP_ARGS})
ls_make_media(OUTPUT ${_board_media_dir}/song.mp3 ARGS ${LS_MEDIA_SONG_ARGS})
add_ls_test(tst_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_board.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_boardmodel.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_boardscene.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_smartpen.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_boardwriting.cpp ${CMAKE_CURRENT_LIST_DIR}/GraphEventBytes.h
        ${CMAKE_CURRENT_LIST_DIR}/tst_boardrebuild.cpp ${CMAKE_CURRENT_LIST_DIR}/CapturedWarnings.h
        ${CMAKE_CURRENT_LIST_DIR}/tst_recognizerbridge.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_boardobjects.cpp
        ${CMAKE_CURRENT_LIST_DIR}/tst_boardmedia.cpp
        ${CMAKE_SOURCE_DIR}/tests/auto/client/Common/Media/ScriptedMediaPlayer.h
        ${_board_media_dir}/clip.mp4 ${_board_media_dir}/song.mp3
    LIBS ls_client_shared
    LABELS threads)
target_include_directories(tst_board PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
get_property(LS_RECOGNIZER_MODEL_DIR GLOBAL PROPERTY LS_RECOGNIZER_MODEL_DIR)
target_compile_definitions(tst_board PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs"
    LS_TEST_CLIP="${_board_media_dir}/clip.mp4"
    LS_TEST_SONG="${_board_media_dir}/song.mp3"
    LS_RECOGNIZER_PLUGIN_DIR="$<TARGET_FILE_DIR:LSRecognizerPlugin>"
    LS_RECOGNIZER_MODEL_DIR="${LS_RECOGNIZER_MODEL_DIR}")
# The recogniser bridge loads the plug-in the build made, with its test models.
add_dependencies(tst_board LSRecognizerPlugin ls_recognizer_test_models)
# The board in a room, on the room fixture: identities and object-id blocks, strokes,
# erasures and the pointer between participants, late arrival and reconnection, strokes
# the recogniser replaces, pictures uploaded to and loaded from the file store, and
# board objects synchronised through the room's store.
if(TARGET ls_testservice)
    add_ls_test(tst_boardroom
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_boardroom.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_boardroom.h
            ${CMAKE_CURRENT_LIST_DIR}/tst_boardgraphroom.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tst_boardobjectroom.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tst_boardsyncroom.cpp ${CMAKE_CURRENT_LIST_DIR}/ShownBoard.h
            ${CMAKE_CURRENT_LIST_DIR}/CapturedWarnings.h
        LIBS ls_roomfixture LABELS timing)
    target_include_directories(tst_boardroom PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
    target_compile_definitions(tst_boardroom PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs"
        LS_RECOGNIZER_PLUGIN_DIR="$<TARGET_FILE_DIR:LSRecognizerPlugin>"
        LS_RECOGNIZER_MODEL_DIR="${LS_RECOGNIZER_MODEL_DIR}")
    add_dependencies(tst_boardroom LSRecognizerPlugin ls_recognizer_test_models)
endif()
