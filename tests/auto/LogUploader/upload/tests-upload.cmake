add_ls_test(tst_uploadhelpers
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadhelpers.cpp
    LIBS ls_upload ls_upload_base64
    LABELS threads)
add_ls_test(tst_uploadsdk
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadsdk.cpp ${CMAKE_CURRENT_LIST_DIR}/UploadTestSupport.h
    LIBS ls_upload ls_upload_base64
    LABELS threads)

if(TARGET ls_testservice)
    add_executable(upload_resume_helper ${CMAKE_CURRENT_LIST_DIR}/upload_resume_helper.cpp)
    target_compile_options(upload_resume_helper PRIVATE -Wall -Wextra)
    target_link_libraries(upload_resume_helper PRIVATE ls_upload ls_upload_base64)
    add_ls_test(tst_uploadtransfer
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadtransfer.cpp
                ${CMAKE_CURRENT_LIST_DIR}/UploadTestSupport.h
        LIBS ls_upload ls_upload_base64 ls_testservice Qt5::Network
        LABELS threads
        TIMEOUT 400)
    target_compile_definitions(tst_uploadtransfer PRIVATE
        UPLOAD_RESUME_HELPER="$<TARGET_FILE:upload_resume_helper>")
    add_dependencies(tst_uploadtransfer upload_resume_helper)
endif()
