# Downloads, the registry of running downloads and the helper against the local service;
# the upload bridge against the local file store.
if(TARGET ls_testservice)
    add_ls_test(tst_download
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_download.cpp
        LIBS ls_client ls_testservice
        TIMEOUT 120)
endif()
if(TARGET ls_testservice)
    add_ls_test(tst_uploadbridge
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadbridge.cpp
        LIBS ls_client ls_testservice
        TIMEOUT 120)
endif()
