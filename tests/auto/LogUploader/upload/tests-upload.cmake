add_ls_test(tst_uploadhelpers
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadhelpers.cpp
    LIBS ls_upload ls_upload_base64)
add_ls_test(tst_uploadsdk
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_uploadsdk.cpp ${CMAKE_CURRENT_LIST_DIR}/UploadTestSupport.h
    LIBS ls_upload ls_upload_base64)
