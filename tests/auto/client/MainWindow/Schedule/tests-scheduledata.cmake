# The schedule's data: upcoming courses and their pushes, the paged history and its
# search, and course pictures, against the local service and the push service.
if(TARGET ls_testservice)
    add_ls_test(tst_scheduledata
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_scheduledata.cpp
        LIBS ls_client_shared ls_testservice
        TIMEOUT 180)
endif()
