# The room fixture every classroom test stands on (RoomFixture.h says how).
if(TARGET ls_testservice)
    add_ls_library(ls_roomfixture
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoomFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/RoomFixture.h
        INCLUDES ${CMAKE_CURRENT_LIST_DIR}
        LIBS ls_client ls_testservice Qt5::Test)
endif()
