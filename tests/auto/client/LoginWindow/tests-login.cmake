# Login records and the settings stores; no peer needed.
add_ls_test(tst_loginrecords SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loginrecords.cpp LIBS ls_client)
