# A 200 MB upload against a plain libcurl loop to the same loopback store, and the file hash
# against a plain read-and-hash loop. The library is compiled here with optimisation so the
# comparison holds whatever the project's build type.
if(TARGET ls_testservice)
    get_target_property(LS_UPLOAD_SOURCES ls_upload SOURCES)
    get_target_property(LS_UPLOAD_BASE64_SOURCES ls_upload_base64 SOURCES)
    add_ls_bench(bench_upload
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_upload.cpp
                ${LS_UPLOAD_SOURCES} ${LS_UPLOAD_BASE64_SOURCES}
        LIBS ls_testservice Qt5::Network PkgConfig::CURL PkgConfig::SQLITE3 ls::rapidjson
             Threads::Threads)
    target_include_directories(bench_upload PRIVATE ${CMAKE_SOURCE_DIR}/LogUploader/upload)
    target_compile_options(bench_upload PRIVATE -O2)
endif()
