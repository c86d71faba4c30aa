# The push engine: framing, socket, reliable window and its function interface.
# No Qt; threads, locks and the clock come from the real-time library.

# The top-level domains of the host check come from Debian's public-suffix list.
set(LS_PUBLIC_SUFFIX_LIST "/usr/share/publicsuffix/public_suffix_list.dat"
    CACHE FILEPATH "Public-suffix list the built-in top-level domains are taken from")
add_executable(ls_gen_tld_list ${CMAKE_CURRENT_LIST_DIR}/tools/gen_tld_list.cpp)
target_compile_options(ls_gen_tld_list PRIVATE -Wall -Wextra)
set(_tld_inc ${CMAKE_CURRENT_BINARY_DIR}/generated/tld_list.inc)
add_custom_command(OUTPUT ${_tld_inc}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${LS_TOOL_LAUNCHER} $<TARGET_FILE:ls_gen_tld_list> ${LS_PUBLIC_SUFFIX_LIST} ${_tld_inc}
    DEPENDS ls_gen_tld_list ${LS_PUBLIC_SUFFIX_LIST}
    COMMENT "Generating the top-level domain list"
    VERBATIM)

set(_rel ${CMAKE_CURRENT_LIST_DIR}/reliable)
# Kept in a variable so that the fuzz target can build the same sources.
set(LS_RELIABLE_SOURCES
    ${_rel}/bin_stream.cpp ${_rel}/bin_stream.h
    ${_rel}/CCommonSocket.cpp ${_rel}/CCommonSocket.h
    ${_rel}/CMessageParser.cpp ${_rel}/CMessageParser.h
    ${_rel}/CReliableWindow.cpp ${_rel}/CReliableWindow.h
    ${_rel}/host_check.cpp ${_rel}/host_check.h
    ${_rel}/ReliableFrame.cpp ${_rel}/ReliableFrame.h
    ${_rel}/reliable.h
    ${_rel}/reliable_clock.cpp ${_rel}/reliable_clock.h
    ${_rel}/reliable_log.cpp ${_rel}/reliable_log.h
    ${_tld_inc}
    CACHE INTERNAL "Sources of the push engine")
set(LS_RELIABLE_GENERATED_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated
    CACHE INTERNAL "Folder of the push engine's generated sources")

add_ls_library(ls_reliable
    SOURCES ${LS_RELIABLE_SOURCES}
    INCLUDES ${_rel}
    LIBS Zontra)
set_target_properties(ls_reliable PROPERTIES AUTOMOC OFF AUTORCC OFF)
target_include_directories(ls_reliable PRIVATE ${LS_RELIABLE_GENERATED_DIR})
unset(_rel)
unset(_tld_inc)
