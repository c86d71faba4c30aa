# Keep-alive, network listener, wake detection and the server clock.
if(TARGET ls_testservice)
    add_ls_test(tst_sessionservices
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sessionservices.cpp LIBS ls_client_shared ls_testservice)
endif()
