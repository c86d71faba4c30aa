# Writes a file the configure step generates only when its content changes: an unchanged time
# stamp keeps everything built from it (resources, and the programs that link them) up to date.
function(ls_write_if_changed path content)
    if(EXISTS "${path}")
        file(READ "${path}" _old)
        if("${_old}" STREQUAL "${content}")
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

# Build-time defaults of the installation file "hosts.ini". They point at the
# local service's default loopback ports; a real installation ships its own file.
set(LS_LOCAL_SERVICE_HTTP "http://127.0.0.1:18080/" CACHE STRING "Base URL of the local service (REST, content, file store)")
set(LS_LOCAL_SERVICE_PUSH "127.0.0.1:18669/" CACHE STRING "Push endpoint of the local service (host:port/)")

set(_http "${LS_LOCAL_SERVICE_HTTP}")
string(REGEX REPLACE "/$" "" _http_noslash "${_http}")
string(REGEX REPLACE "^[a-z]+://" "" _http_hostport "${_http_noslash}")
set(_defaults
    HTTP_COURSE_SERVICE_HOST_DEV "${_http}"
    HTTP_COURSE_SERVICE_HOST_TEST "${_http}"
    HTTP_COURSE_SERVICE_HOST_RD "${_http}"
    HTTP_COURSE_SERVICE_HOST_ALIYUN_TEST "${_http}"
    HTTP_COURSE_SERVICE_HOST_PD "${_http}"
    HTTP_COURSE_SERVICE_HOST_PD_V2 "${_http}"
    HTTP_COURSE_SERVICE_HOST_PD_V3 "${_http}"
    HTTP_COURSE_SERVICE_HOST_PD_V4 "${_http}"
    WS_COURSE_SERVICE_HOST_DEV "${LS_LOCAL_SERVICE_PUSH}"
    WS_COURSE_SERVICE_HOST_TEST "${LS_LOCAL_SERVICE_PUSH}"
    WS_COURSE_SERVICE_HOST_RD "${LS_LOCAL_SERVICE_PUSH}"
    WS_COURSE_SERVICE_HOST_PD "${LS_LOCAL_SERVICE_PUSH}"
    WS_COURSE_SERVICE_HOST_ALIYUN_TEST "${LS_LOCAL_SERVICE_PUSH}"
    HTTP_ROOM_SERVICE_HOST_DEV "${_http}"
    HTTP_ROOM_SERVICE_HOST_TEST "${_http}"
    HTTP_ROOM_SERVICE_HOST_RD "${_http}"
    HTTP_ROOM_SERVICE_HOST_PD "${_http}"
    HTTP_ROOM_SERVICE_HOST_ALIYUN_TEST "${_http}"
    HTTP_GAZEDUEL_FRONT_RD "${_http}gazeDuel/front/"
    HTTP_GAZEDUEL_FRONT_PD "${_http}gazeDuel/front/"
    HTTP_GAZEDUEL_QPZ_RD "${_http}gazeDuel/exitGazeduelGame"
    HTTP_GAZEDUEL_QPZ_PD "${_http}gazeDuel/exitGazeduelGame"
    HTTP_WSPUSH_RD "${_http}destroyRoomData"
    HTTP_WSPUSH_PD "${_http}destroyRoomData"
    HTTP_SENSITY_WORD_URL "${_http}cdn/client/SensityWords/sensi_words.txt"
    HTTP_DRAW_GUESS_FRONT_RD "${_http_hostport}"
    HTTP_DRAW_GUESS_FRONT_PD "${_http_hostport}"
    HTTP_TUG_OF_WAR_FRONT_RD "${_http_hostport}"
    HTTP_TUG_OF_WAR_FRONT_PD "${_http_hostport}"
    CONTENT_BASE_URL "${_http}cdn/"
    UPDATE_BASE_URL "${_http}update/"
    UPLOAD_TOKEN_KEY ""
    CRASH_REPORT_DIR "")

set(LS_HOSTS_INI_CONTENT "")
set(LS_HOSTS_DEFAULTS_CPP "")
list(LENGTH _defaults _n)
math(EXPR _last "${_n} - 1")
foreach(_i RANGE 0 ${_last} 2)
    math(EXPR _j "${_i} + 1")
    list(GET _defaults ${_i} _key)
    list(GET _defaults ${_j} _value)
    set(LS_DEFAULT_${_key} "${_value}" CACHE STRING "Default of ${_key} in hosts.ini")
    string(APPEND LS_HOSTS_INI_CONTENT "${_key}=${LS_DEFAULT_${_key}}\n")
    string(APPEND LS_HOSTS_DEFAULTS_CPP "    {QStringLiteral(\"${_key}\"), QStringLiteral(\"${LS_DEFAULT_${_key}}\")},\n")
endforeach()

# The bundle shape the programs expect: <bundle>/Contents/{MacOS,Resources,Frameworks}.
set(LS_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Veltro")
set(LS_PROGRAM_DIR "${LS_BUNDLE_DIR}/Contents/MacOS")
set(LS_RESOURCES_DIR "${LS_BUNDLE_DIR}/Contents/Resources")
set(LS_FRAMEWORKS_DIR "${LS_BUNDLE_DIR}/Contents/Frameworks")
# The shared client library the tests link lives outside the bundle.
set(LS_TEST_LIBRARY_DIR "${CMAKE_BINARY_DIR}/lib")
file(MAKE_DIRECTORY "${LS_PROGRAM_DIR}" "${LS_RESOURCES_DIR}" "${LS_FRAMEWORKS_DIR}")
# The installation file holds the upload token key: it is its owner's alone, in a folder that
# only its owner may enter (also in a build folder made before).
file(CHMOD "${LS_RESOURCES_DIR}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(LS_CLIENT_VERSION "2.0.2.20")
ls_write_if_changed("${LS_RESOURCES_DIR}/version" "${LS_CLIENT_VERSION}")
ls_write_if_changed("${LS_RESOURCES_DIR}/hosts.ini" "${LS_HOSTS_INI_CONTENT}")
file(CHMOD "${LS_RESOURCES_DIR}/hosts.ini" FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
