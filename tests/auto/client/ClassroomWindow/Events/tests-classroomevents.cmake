# The classroom window as the receiver of the room's events, and what it shows by itself
# (drawn under X and grabbed), with scripted participants on the room fixture (whose
# fragment is read after this one).
if(TARGET ls_testservice)
    add_ls_test(tst_classroomnotices
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_classroomnotices.cpp
                ${CMAKE_CURRENT_LIST_DIR}/ClassroomEventsSupport.h
        LIBS ls_roomfixture LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
    target_include_directories(tst_classroomnotices PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
    target_compile_definitions(tst_classroomnotices PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")

    add_ls_test(tst_classroomevents SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_classroomevents.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassroomEventsSupport.h
        LIBS ls_roomfixture LABELS threads TIMEOUT 300)
    target_include_directories(tst_classroomevents PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Board)

    # Rebuilds of a long class: the stall, the mask, and what rebuilds leave behind.
    add_ls_test(tst_classroomrebuild SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_classroomrebuild.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassroomEventsSupport.h
        LIBS ls_roomfixture LABELS timing TIMEOUT 300)
    target_include_directories(tst_classroomrebuild PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Common)
    set(_rebuild_media_dir ${CMAKE_BINARY_DIR}/media/tst_classroomrebuild)
    ls_make_media(OUTPUT ${_rebuild_media_dir}/clip.mp4 ARGS ${LS_MEDIA_CLIP_ARGS})
    ls_make_media(OUTPUT ${_rebuild_media_dir}/song.mp3 ARGS ${LS_MEDIA_SONG_ARGS})
    target_sources(tst_classroomrebuild PRIVATE
        ${_rebuild_media_dir}/clip.mp4 ${_rebuild_media_dir}/song.mp3)
    target_compile_definitions(tst_classroomrebuild PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs"
        LS_TEST_CLIP="${_rebuild_media_dir}/clip.mp4"
        LS_TEST_SONG="${_rebuild_media_dir}/song.mp3")

    # Floods and commands from a participant who means harm, against the teacher's window.
    add_ls_test(tst_roomfloods SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_roomfloods.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassroomEventsSupport.h ${CMAKE_CURRENT_LIST_DIR}/FloodRun.h
        LIBS ls_roomfixture LABELS timing TIMEOUT 300)
    target_compile_definitions(tst_roomfloods PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
    # It measures how promptly the class goes on while the flood's threads and the window share
    # the processors, so it runs with no other test beside it: in the instrumented run on two
    # processors, with three other tests at once, the probes behind its hardest flood waited
    # 1.5 s, against 43-57 ms with the two processors to itself.
    set_tests_properties(tst_roomfloods PROPERTIES RUN_SERIAL TRUE)

    # Every number a member controls at its extremes, against the teacher's window. It is long in
    # the instrumented build: about a minute alone on four processors, of which a quarter goes
    # to its audio records (each repaint of a playing clip's card draws the card anew in a large
    # picture, which that build's allocator maps and unmaps), and it once took 640 s on two
    # processors with three other tests beside it.
    add_ls_test(tst_roomextremes SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_roomextremes.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassroomEventsSupport.h
        LIBS ls_roomfixture TIMEOUT 450)
    target_compile_definitions(tst_roomextremes PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()

# The room's operations in order: a burst ends where one by one does, the client's own records
# come back as written, and members' state bits at the room's full rate.
if(TARGET ls_testservice)
    add_ls_test(tst_roomorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_roomorder.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ClassroomEventsSupport.h
        LIBS ls_roomfixture LABELS webengine timing TIMEOUT 600)
endif()
