# The push client: listener, manager, routing and the job layer, against the push service.
if(TARGET ls_testservice)
    add_ls_test(tst_websocket
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_websocket.cpp
        LIBS ls_client_shared ls_testservice Qt5::Widgets Qt5::Network
        LABELS threads
        TIMEOUT 120)
endif()
