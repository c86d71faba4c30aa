# The service clients against the local service.
if(TARGET ls_testservice)
    foreach(_client filesystemclient scoreclient supervisionclient gadgetclient roomclient
            courseclient demoservice replycodes)
        add_ls_test(tst_${_client}
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${_client}.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/ServiceClientFixture.h
            LIBS ls_client_shared ls_testservice)
    endforeach()
    unset(_client)
endif()
