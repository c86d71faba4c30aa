# The room fixture every classroom test stands on (RoomFixture.h says how).
if(TARGET ls_testservice)
    add_ls_library(ls_roomfixture
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomFixture.h
        INCLUDES ${CMAKE_CURRENT_LIST_DIR}
        LIBS ls_client_shared ls_testservice Qt5::Test)
    # A participant whose name is markup, for the checks that others' text stays text.
    target_sources(ls_roomfixture PRIVATE ${CMAKE_CURRENT_LIST_DIR}/MarkupParticipant.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MarkupParticipant.h
        ${CMAKE_CURRENT_LIST_DIR}/StallMeter.h)
endif()
if(TARGET ls_testservice)
    add_ls_test(tst_roomfixture
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_roomfixture.cpp
        LIBS ls_roomfixture PkgConfig::MINIZIP
        TIMEOUT 120)
endif()
# The meter itself, on a display of its own.
add_ls_test(tst_stallmeter SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_stallmeter.cpp
    LIBS Qt5::Widgets LABELS display WRAPPER ${LS_DISPLAY_WRAPPER} TIMEOUT 60)
target_include_directories(tst_stallmeter PRIVATE ${CMAKE_CURRENT_LIST_DIR})
