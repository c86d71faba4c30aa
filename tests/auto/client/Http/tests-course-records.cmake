# Course records and the course service's answers; no peer needed.
add_ls_test(tst_courserecords SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_courserecords.cpp LIBS ls_client_shared)
