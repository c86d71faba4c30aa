# The push engine: byte stream, framing and socket; the engine against the push service;
# and the parser fed random frames under AddressSanitizer.
add_ls_test(tst_reliablestream
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reliablestream.cpp
    LIBS ls_reliable Qt5::Network
    LABELS threads)
target_include_directories(tst_reliablestream PRIVATE ${LS_RELIABLE_GENERATED_DIR})

if(TARGET ls_testservice)
    # A push client in a process of its own, for tests of several clients at once.
    add_executable(ls_push_client ${CMAKE_CURRENT_LIST_DIR}/push_client.cpp)
    ls_apply_common(ls_push_client)
    target_link_libraries(ls_push_client PRIVATE ls_reliable)
    add_ls_test(tst_reliableengine
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reliableengine.cpp
        LIBS ls_reliable ls_testservice Qt5::Network
        LABELS threads)
    target_compile_definitions(tst_reliableengine PRIVATE
        LS_PUSH_CLIENT="$<TARGET_FILE:ls_push_client>")
    add_dependencies(tst_reliableengine ls_push_client)
endif()

# The frame handling under AddressSanitizer, built from the engine's own sources.
set(_fuzz_sources ${LS_RELIABLE_SOURCES})
list(FILTER _fuzz_sources EXCLUDE REGEX "(ReliableFrame\\.cpp|\\.inc)$")
add_ls_test(tst_reliablefuzz
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reliablefuzz.cpp ${_fuzz_sources}
    LIBS Zontra
    TIMEOUT 600)
target_include_directories(tst_reliablefuzz PRIVATE
    ${CMAKE_SOURCE_DIR}/reliable_sdk/reliable ${LS_RELIABLE_GENERATED_DIR})
# AddressSanitizer cannot share a program with ThreadSanitizer; a thread build runs it as is.
if(NOT LS_SANITIZE MATCHES "thread")
    target_compile_options(tst_reliablefuzz PRIVATE -fsanitize=address -fno-omit-frame-pointer -O1)
    target_link_options(tst_reliablefuzz PRIVATE -fsanitize=address)
endif()
# The top-level domain list is generated with the engine's library.
add_dependencies(tst_reliablefuzz ls_reliable)
unset(_fuzz_sources)
