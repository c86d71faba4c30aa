# The cloud drive's records, folder model and push notices, against the local
# service's demo drive and an in-process push service.
if(TARGET ls_testservice)
    add_ls_test(tst_clouddrive
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clouddrive.cpp
        LIBS ls_client ls_testservice Qt5::Widgets Qt5::Network
        TIMEOUT 120)
    target_compile_definitions(tst_clouddrive PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
