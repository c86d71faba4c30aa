# The schedule pages in the main window on the local service and the push service:
# code boxes, trial classes, tip panels, reloads and the upcoming-course pop-up; drawn
# under X, with pictures in widget-grabs/.
if(TARGET ls_roomfixture)
    add_ls_test(tst_schedulepages
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_schedulepages.cpp
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER}
        TIMEOUT 300)
    target_compile_definitions(tst_schedulepages PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
