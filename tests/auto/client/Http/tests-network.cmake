add_ls_test(tst_httpunits SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_httpunits.cpp LIBS ls_client_shared)
if(TARGET ls_testservice)
    add_ls_test(tst_httptransfers
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_httptransfers.cpp
        LIBS ls_client_shared ls_testservice
        LABELS threads)
endif()
add_ls_test(tst_httperrorhandler
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_httperrorhandler.cpp LIBS ls_client_shared)
