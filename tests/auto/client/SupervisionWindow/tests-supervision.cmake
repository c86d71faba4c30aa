# The supervision pages, the live tiles on the stand-in's peeker and the window, logged
# in as the demo supervisor against the local service and the push channel.
if(TARGET ls_roomfixture)
    add_ls_test(tst_supervision
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_supervision.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SupervisionTestSupport.h
        LIBS ls_roomfixture
        LABELS threads
        TIMEOUT 300)
endif()
# The same window as drawn under X, grabbed into widget-grabs/.
if(TARGET ls_roomfixture)
    add_ls_test(tst_supervisiongrabs
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_supervisiongrabs.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SupervisionTestSupport.h
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER})
    target_compile_definitions(tst_supervisiongrabs PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
