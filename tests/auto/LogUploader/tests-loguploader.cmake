# The log-uploader program end to end against the local file store.
if(TARGET ls_testservice AND TARGET marlo_classroom_loguploader)
    get_target_property(_ls_service_sources ls_testservice SOURCES)
    list(FILTER _ls_service_sources INCLUDE REGEX "FileStore\\.cpp$")
endif()
if(_ls_service_sources)
    add_ls_test(tst_loguploader SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loguploader.cpp
        LIBS ls_base ls_testservice LABELS threads TIMEOUT 180)
    target_include_directories(tst_loguploader PRIVATE ${CMAKE_SOURCE_DIR}/tests/service)
    target_compile_definitions(tst_loguploader PRIVATE
        LS_LOG_UPLOADER="$<TARGET_FILE:marlo_classroom_loguploader>")
    add_dependencies(tst_loguploader marlo_classroom_loguploader)
endif()

# The real client and the log uploader it starts: each run's log reaches the file store whole.
if(_ls_service_sources AND TARGET marlo_classroom)
    add_ls_test(tst_clientlogupload SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_clientlogupload.cpp
        LIBS ls_client_shared ls_testservice
        WRAPPER ${CMAKE_SOURCE_DIR}/tests/auto/client/LoginWindow/with-keychain.sh
        TIMEOUT 300)
    target_include_directories(tst_clientlogupload PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/service ${CMAKE_SOURCE_DIR}/tests/auto/client)
    target_compile_definitions(tst_clientlogupload PRIVATE
        LS_CLIENT_PROGRAM="$<TARGET_FILE:marlo_classroom>"
        LS_FRAMEWORKS_DIR="${LS_FRAMEWORKS_DIR}"
        LS_LOG_UPLOADER="$<TARGET_FILE:marlo_classroom_loguploader>")
    add_dependencies(tst_clientlogupload marlo_classroom marlo_classroom_loguploader)
endif()
