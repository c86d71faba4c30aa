# The cloud drive's records, folder model and push notices, against the local
# service's demo drive and an in-process push service.
if(TARGET ls_testservice)
    add_ls_test(tst_clouddrive
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clouddrive.cpp
        LIBS ls_client_shared ls_testservice Qt5::Widgets Qt5::Network
        TIMEOUT 120)
    target_compile_definitions(tst_clouddrive PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
# The upload queue against the local service, its file store and the demo drive.
if(TARGET ls_roomfixture)
    add_ls_test(tst_uploadlist
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadlist.cpp
        LIBS ls_roomfixture
        LABELS threads
        TIMEOUT 300)
    # A run of the upload library that the test kills, as a killed client.
    target_compile_definitions(tst_uploadlist PRIVATE
        UPLOAD_RESUME_HELPER="$<TARGET_FILE:upload_resume_helper>")
    add_dependencies(tst_uploadlist upload_resume_helper)
endif()
# The cloud-drive page and its table as drawn under X, grabbed into widget-grabs/.
if(TARGET ls_roomfixture)
    add_ls_test(tst_clouddrivepage
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clouddrivepage.cpp
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER}
        TIMEOUT 300)
    target_compile_definitions(tst_clouddrivepage PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
# The classroom's upload window, the transcoding notice and the course mate chooser,
# against the local service and its file store; pictures into widget-grabs/.
if(TARGET ls_roomfixture)
    add_ls_test(tst_clouddrivewindows
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clouddrivewindows.cpp
        LIBS ls_roomfixture
        LABELS display
        WRAPPER ${LS_DISPLAY_WRAPPER}
        TIMEOUT 300)
    target_compile_definitions(tst_clouddrivewindows PRIVATE
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
