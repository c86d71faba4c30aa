# The updater: patch unpacking, the window and its flow in-process, and the program
# itself in a temporary bundle against the local service.
if(TARGET ls_updater)
    add_ls_test(tst_ziputility SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ziputility.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ZipTestSupport.h LIBS ls_updater)
endif()

# The stand-in client records how the updater started it.
add_executable(ls_stub_client ${CMAKE_CURRENT_LIST_DIR}/stub_client.c)

if(TARGET marlo_classroom_updater AND TARGET ls_testservice AND TARGET marlo_classroom_loguploader)
    add_ls_test(tst_updater_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updater_process.cpp
        ${CMAKE_CURRENT_LIST_DIR}/UpdaterTestBundle.h ${CMAKE_CURRENT_LIST_DIR}/ZipTestSupport.h
        LIBS ls_base ls_testservice PkgConfig::MINIZIP TIMEOUT 240)
    target_include_directories(tst_updater_process PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/service ${CMAKE_SOURCE_DIR}/Updater)
    target_compile_definitions(tst_updater_process PRIVATE
        LS_UPDATER="$<TARGET_FILE:marlo_classroom_updater>"
        LS_STUB_CLIENT="$<TARGET_FILE:ls_stub_client>"
        LS_LOG_UPLOADER="$<TARGET_FILE:marlo_classroom_loguploader>")
    add_dependencies(tst_updater_process marlo_classroom_updater ls_stub_client
        marlo_classroom_loguploader)
endif()

if(TARGET ls_updater AND TARGET ls_testservice)
    add_ls_test(tst_updater_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updater_window.cpp
        ${CMAKE_CURRENT_LIST_DIR}/UpdaterTestBundle.h ${CMAKE_CURRENT_LIST_DIR}/ZipTestSupport.h
        LIBS ls_updater ls_testservice LABELS display WRAPPER ${LS_DISPLAY_WRAPPER} TIMEOUT 120)
    target_include_directories(tst_updater_window PRIVATE ${CMAKE_SOURCE_DIR}/tests/service)
    target_compile_definitions(tst_updater_window PRIVATE
        LS_STUB_CLIENT="$<TARGET_FILE:ls_stub_client>"
        LS_GRAB_DIR="${CMAKE_BINARY_DIR}/grabs/updater")
    add_dependencies(tst_updater_window ls_stub_client)
endif()
