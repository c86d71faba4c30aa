# The supervision pages, the live tiles on the stand-in's peeker and the window, logged
# in as the demo supervisor against the local service and the push channel.
if(TARGET ls_roomfixture)
    add_ls_test(tst_supervision
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_supervision.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SupervisionTestSupport.h
        LIBS ls_roomfixture
        TIMEOUT 300)
endif()
