# Sync command records and their JSON form, with the bounds of text from others. The source
# list is also published as a global property so that the sanitizer-built fuzz test and the
# benchmark can compile just these.
set(LS_SYNCCMD_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/BaseCmd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BaseCmd.h
    ${CMAKE_CURRENT_LIST_DIR}/BoardSyncEvent.h
    ${CMAKE_CURRENT_LIST_DIR}/CWStateSyncCmd.h
    ${CMAKE_CURRENT_LIST_DIR}/ForeignText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ForeignText.h
    ${CMAKE_CURRENT_LIST_DIR}/SyncCmdChannel.h
    ${CMAKE_CURRENT_LIST_DIR}/SyncCmdJson.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SyncCmdJson.h
    ${CMAKE_CURRENT_LIST_DIR}/SyncKeySpace.h)
set_property(GLOBAL PROPERTY LS_SYNCCMD_SOURCES ${LS_SYNCCMD_SOURCES})
target_sources(ls_client_objects PRIVATE ${LS_SYNCCMD_SOURCES})
target_link_libraries(ls_client_objects PRIVATE ls::rapidjson)
# Every record from the room goes through the codec, in floods by the ten thousand a second:
# it is optimised in every build (and so without the objects' precompiled header).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/SyncCmdJson.cpp PROPERTIES
    COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)
