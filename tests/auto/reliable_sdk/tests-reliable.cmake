# The push engine: byte stream, framing and socket; the engine against the push service;
# and the parser fed random frames under AddressSanitizer.
add_ls_test(tst_reliablestream
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reliablestream.cpp
    LIBS ls_reliable Qt5::Network)
target_include_directories(tst_reliablestream PRIVATE ${LS_RELIABLE_GENERATED_DIR})

if(TARGET ls_testservice)
    add_ls_test(tst_reliableengine
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_reliableengine.cpp
        LIBS ls_reliable ls_testservice Qt5::Network)
endif()
