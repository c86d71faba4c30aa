# The login, verification-code and profile clients and the usage events, against
# the local user service.
if(TARGET ls_testservice)
    add_ls_test(tst_userservice
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_userservice.cpp ${CMAKE_CURRENT_LIST_DIR}/ServiceHostSetup.h
        LIBS ls_client_shared ls_testservice Qt5::Widgets
        TIMEOUT 120)
endif()
