# Media for tests and demos is made at build time by ffmpeg into the build tree; the repository
# holds no media files.
find_program(LS_FFMPEG ffmpeg REQUIRED)

# ls_make_media(OUTPUT <file> ARGS <ffmpeg input and codec arguments...> [DEPENDS <files...>])
# Runs "ffmpeg <ARGS> <file>"; the output format follows the file's suffix. ffmpeg writes under a
# temporary name that is renamed to <file> only once it is complete. A relative <file> lies in
# the current build folder. Add <file> to a target's sources (or DEPENDS) to have it made.
function(ls_make_media)
    cmake_parse_arguments(ARG "" "OUTPUT" "ARGS;DEPENDS" ${ARGN})
    if(NOT ARG_OUTPUT OR NOT ARG_ARGS)
        message(FATAL_ERROR "ls_make_media needs OUTPUT and ARGS")
    endif()
    get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
    get_filename_component(dir "${output}" DIRECTORY)
    get_filename_component(name "${output}" NAME_WLE)
    get_filename_component(ext "${output}" LAST_EXT)
    set(partial "${dir}/${name}.partial${ext}")
    add_custom_command(OUTPUT "${output}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND ${LS_FFMPEG} -nostdin -hide_banner -loglevel error -y ${ARG_ARGS} "${partial}"
        COMMAND ${CMAKE_COMMAND} -E rename "${partial}" "${output}"
        DEPENDS ${ARG_DEPENDS}
        COMMENT "Making ${name}${ext}"
        VERBATIM)
endfunction()

# ARGS of the standard test clip: 1 s of 320x240 video at 15 fps in H.264 with AAC sound (a 440 Hz
# tone), for an ".mp4" output. The picture is four bands 60 rows high, from the top: red, green,
# blue, and a grey band whose level tells the frame number n (0 to 14): about 16.3 x n in RGB.
# The index sits at the front of the file, so that the clip streams over HTTP.
set(LS_MEDIA_CLIP_ARGS
    -f lavfi -i color=c=0xff0000:s=320x60:r=15:d=1
    -f lavfi -i color=c=0x00ff00:s=320x60:r=15:d=1
    -f lavfi -i color=c=0x0000ff:s=320x60:r=15:d=1
    -f lavfi -i color=c=gray:s=320x60:r=15:d=1,geq=lum=16+N*14:cb=128:cr=128
    -f lavfi -i sine=frequency=440:duration=1:sample_rate=44100
    -filter_complex "[0:v][1:v][2:v][3:v]vstack=inputs=4,format=yuv420p[v]"
    -map "[v]" -map 4:a -c:v libx264 -c:a aac -movflags +faststart -shortest)

# ARGS of a clip as ffmpeg writes it by default, with its index after its data: 3 s of 320x240
# noise at 15 fps, lossless, with a 440 Hz tone, for an ".mp4" output. At over 4 MB a streaming
# player jumps over the data to the index rather than reading through it, so the clip plays over
# HTTP only from a server that sends parts of files.
set(LS_MEDIA_LATE_INDEX_CLIP_ARGS
    -f lavfi -i "nullsrc=s=320x240:r=15:d=3,geq=lum='random(1)*255':cb=128:cr=128,format=yuv420p"
    -f lavfi -i sine=frequency=440:duration=3:sample_rate=44100
    -map 0:v -map 1:a -c:v libx264 -preset ultrafast -crf 0 -c:a aac -shortest)

# ARGS of a song: 3 s of a 660 Hz tone, for an ".mp3" output.
set(LS_MEDIA_SONG_ARGS -f lavfi -i sine=frequency=660:duration=3:sample_rate=44100 -c:a libmp3lame)

# ARGS of a short test sound: 0.3 s of an 880 Hz tone, for a ".wav" output.
set(LS_MEDIA_BEEP_ARGS -f lavfi -i sine=frequency=880:duration=0.3:sample_rate=44100 -c:a pcm_s16le)

# ls_add_generated_resources(<target> NAME <name> [PREFIX <prefix>] FILES <files...>)
# Compiles files that the build makes (ls_make_media outputs) into <target> as Qt resources
# ":<prefix>/<file name>". PREFIX defaults to "/".
function(ls_add_generated_resources target)
    cmake_parse_arguments(ARG "" "NAME;PREFIX" "FILES" ${ARGN})
    if(NOT ARG_PREFIX)
        set(ARG_PREFIX "/")
    endif()
    set(qrc "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.qrc")
    set(cpp "${CMAKE_CURRENT_BINARY_DIR}/qrc_${ARG_NAME}.cpp")
    set(content "<RCC>\n  <qresource prefix=\"${ARG_PREFIX}\">\n")
    foreach(file IN LISTS ARG_FILES)
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
        get_filename_component(alias "${file}" NAME)
        string(APPEND content "    <file alias=\"${alias}\">${file}</file>\n")
        list(APPEND files "${file}")
    endforeach()
    string(APPEND content "  </qresource>\n</RCC>\n")
    file(GENERATE OUTPUT "${qrc}" CONTENT "${content}")
    add_custom_command(OUTPUT "${cpp}"
        COMMAND Qt5::rcc --name "${ARG_NAME}" --output "${cpp}" "${qrc}"
        DEPENDS "${qrc}" ${files}
        VERBATIM)
    set_source_files_properties("${cpp}" PROPERTIES SKIP_AUTOGEN ON GENERATED ON)
    target_sources(${target} PRIVATE "${cpp}")
endfunction()
