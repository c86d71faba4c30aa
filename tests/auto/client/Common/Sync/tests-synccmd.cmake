add_ls_test(tst_synccmd
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_synccmd.cpp ${CMAKE_CURRENT_LIST_DIR}/SyncCmdSamples.h
    LIBS ls_client ls::rapidjson)
