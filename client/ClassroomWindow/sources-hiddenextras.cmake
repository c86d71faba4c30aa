# The hidden extras: the credits window and the jump game, with their pictures, the jump
# sound (a Qt resource) and the two background tunes in the bundle's Resources/Assets/Sound/.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/OurVeltro.cpp ${CMAKE_CURRENT_LIST_DIR}/OurVeltro.h
    ${CMAKE_CURRENT_LIST_DIR}/SuperSwineMan.cpp ${CMAKE_CURRENT_LIST_DIR}/SuperSwineMan.h
    ${CMAKE_CURRENT_LIST_DIR}/SuperSwineManResult.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SuperSwineManResult.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_SOURCE_DIR}/client/Resources/ourveltro.qrc)

# The jump, "qrc:/sound/jump.wav": a short rising chirp.
ls_make_media(OUTPUT ${CMAKE_BINARY_DIR}/sound/jump.wav
    ARGS -f lavfi
         -i "aevalsrc='0.5*sin(2*PI*(300*t+1100*t*t))*exp(-9*t)*min(1,t*400)':s=22050:d=0.25"
         -ac 1 -c:a pcm_s16le)
ls_add_generated_resources(ls_client_rc NAME jumpsound PREFIX /sound
    FILES ${CMAKE_BINARY_DIR}/sound/jump.wav)

# ls_make_tune(<file> STEP_MS <ms> BASE <Hz> NOTES <semitones...>)
# A looping tune: each note (semitones above BASE, "r" a rest) lasts STEP_MS, starts softly and
# fades to silence, so that the loop joins without a click.
function(ls_make_tune output)
    cmake_parse_arguments(ARG "" "STEP_MS;BASE" "NOTES" ${ARGN})
    list(LENGTH ARG_NOTES count)
    set(semitone "")
    set(closing "")
    set(index 0)
    foreach(note IN LISTS ARG_NOTES)
        if(note STREQUAL "r")
            set(note -99)
        endif()
        string(APPEND semitone "if(eq(K,${index}),${note},")
        string(APPEND closing ")")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND semitone "-99${closing}")
    string(REPLACE "K" "mod(floor(t*1000/${ARG_STEP_MS}),${count})" semitone "${semitone}")
    set(within "(mod(t*1000,${ARG_STEP_MS})/${ARG_STEP_MS})")
    set(envelope "(1-${within})*min(1,${within}*40)*gt(${semitone},-50)")
    set(frequency "${ARG_BASE}*pow(2,(${semitone})/12)")
    set(wave "0.35*${envelope}*(sin(2*PI*${frequency}*t)+0.25*sin(4*PI*${frequency}*t))")
    math(EXPR duration "${ARG_STEP_MS} * ${count}")
    ls_make_media(OUTPUT ${output}
        ARGS -f lavfi -i "aevalsrc='${wave}':s=22050:d=${duration}ms"
             -ac 1 -c:a libmp3lame -b:a 48k)
endfunction()

set(_ls_sound_dir ${LS_RESOURCES_DIR}/Assets/Sound)
# The game's music: quick and bright.
ls_make_tune(${_ls_sound_dir}/background.mp3 STEP_MS 180 BASE 523.25
    NOTES 0 4 7 4 9 7 4 2 0 4 7 12 9 7 4 r 2 5 9 5 11 9 5 4 2 5 9 14 12 11 7 r)
# The credits' music: slow and gentle.
ls_make_tune(${_ls_sound_dir}/background2.mp3 STEP_MS 450 BASE 392
    NOTES 0 4 7 12 11 7 4 2 0 5 9 12 11 9 7 r 4 7 12 16 14 12 11 9 7 5 4 2 0 r 0 r)
target_sources(ls_client_objects PRIVATE
    ${_ls_sound_dir}/background.mp3 ${_ls_sound_dir}/background2.mp3)
