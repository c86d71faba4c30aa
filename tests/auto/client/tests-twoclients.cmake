# Two real clients, a teacher's and a pupil's, in one class held by the local service's room
# host, on one X display wide enough for both classroom windows side by side.
if(TARGET ls_testservice AND TARGET marlo_classroom)
    add_ls_test(tst_twoclients SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_twoclients.cpp
        LIBS ls_client_shared ls_testservice
        LABELS display
        WRAPPER xvfb-run -a -s "-screen 0 3200x1100x24" env QT_QPA_PLATFORM=xcb
        TIMEOUT 300)
    target_compile_definitions(tst_twoclients PRIVATE
        LS_CLIENT_PROGRAM="$<TARGET_FILE:marlo_classroom>"
        LS_FRAMEWORKS_DIR="${LS_FRAMEWORKS_DIR}"
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
    # The class shows a PDF: the plug-in must be in the bundle's Frameworks.
    add_dependencies(tst_twoclients marlo_classroom LSPDFPlugin)
endif()
