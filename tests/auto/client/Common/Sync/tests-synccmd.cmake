add_ls_test(tst_synccmd
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_synccmd.cpp ${CMAKE_CURRENT_LIST_DIR}/SyncCmdSamples.h
    LIBS ls_client_shared ls::rapidjson)

# The fuzz test compiles just the codec with AddressSanitizer; ls_client is built without it.
get_property(LS_SYNCCMD_SOURCES GLOBAL PROPERTY LS_SYNCCMD_SOURCES)
add_ls_test(tst_synccmd_fuzz
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/tst_synccmd_fuzz.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SyncCmdSamples.h
        ${LS_SYNCCMD_SOURCES}
    LIBS Qt5::Core ls::rapidjson
    TIMEOUT 600)
target_include_directories(tst_synccmd_fuzz PRIVATE ${CMAKE_SOURCE_DIR}/client)
# AddressSanitizer cannot share a program with ThreadSanitizer; a thread build runs it as is.
if(NOT LS_SANITIZE MATCHES "thread")
    target_compile_options(tst_synccmd_fuzz PRIVATE -fsanitize=address -fno-omit-frame-pointer)
    target_link_options(tst_synccmd_fuzz PRIVATE -fsanitize=address)
endif()
