# Downloads, the registry of running downloads and the helper against the local service;
# the upload bridge against the local file store.
if(TARGET ls_testservice)
    add_ls_test(tst_download
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_download.cpp
        LIBS ls_client_shared ls_testservice
        LABELS threads
        TIMEOUT 120)
endif()
if(TARGET ls_testservice)
    add_ls_test(tst_uploadbridge
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadbridge.cpp
        LIBS ls_client_shared ls_testservice
        LABELS threads
        TIMEOUT 120)
endif()
# The domain and upload configuration: the service environment is read once per
# process, so each environment scenario is an executable of its own.
if(TARGET ls_testservice)
    foreach(_scenario pd pd_missing rd dev)
        add_ls_test(tst_domainconfig_${_scenario}
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_domainconfig.cpp
            LIBS ls_client_shared ls_testservice)
        string(TOUPPER ${_scenario} _upper)
        target_compile_definitions(tst_domainconfig_${_scenario} PRIVATE LS_SCENARIO_${_upper})
    endforeach()
endif()
