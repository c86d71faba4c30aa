# The application object: its style, the line-edit menu, gestures, Qt Quick types
# and the removal of installer images.
add_ls_test(tst_customapplication
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_customapplication.cpp LIBS ls_client_shared Qt5::Qml)
# The cache ageing pass and the clear-all task.
add_ls_test(tst_diskspace SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_diskspace.cpp LIBS ls_client_shared
    LABELS threads)
# The real program under X: start-up, the login window as drawn, a login with a demo
# account from the remembered login, a clean shut-down, the close dot under a window
# manager (openbox, driven by xdotool), and a quiet end from a class.
if(TARGET ls_testservice AND TARGET marlo_classroom)
    add_ls_test(tst_programsmoke SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_programsmoke.cpp
        LIBS ls_client_shared ls_testservice
        LABELS display
        WRAPPER ${CMAKE_CURRENT_LIST_DIR}/LoginWindow/with-keychain.sh ${LS_DISPLAY_WRAPPER}
        TIMEOUT 180)
    target_compile_definitions(tst_programsmoke PRIVATE
        LS_CLIENT_PROGRAM="$<TARGET_FILE:marlo_classroom>"
        LS_FRAMEWORKS_DIR="${LS_FRAMEWORKS_DIR}"
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
    add_dependencies(tst_programsmoke marlo_classroom)
endif()
# The shut-down order: a call in flight at quit is answered while the log and the real-time
# bridge still live.
add_ls_test(tst_shutdownorder SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shutdownorder.cpp
    LIBS ls_client_shared)
target_include_directories(tst_shutdownorder PRIVATE ${CMAKE_CURRENT_LIST_DIR})
