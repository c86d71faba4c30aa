# The updater: patch unpacking, the window and its flow in-process, and the program
# itself in a temporary bundle against the local service.
if(TARGET ls_updater)
    add_ls_test(tst_ziputility SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ziputility.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ZipTestSupport.h LIBS ls_updater)
endif()
