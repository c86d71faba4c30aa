# Course cards, history cards and the course trees over the schedule's data holders,
# against a scripted schedule; drawn under X, with pictures in widget-grabs/.
if(TARGET ls_roomfixture)
    add_ls_test(tst_coursecards
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursecards.cpp
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER}
        TIMEOUT 300)
    target_compile_definitions(tst_coursecards PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
