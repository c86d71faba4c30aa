# The log uploader: sends log files and crash reports, then quits.
add_ls_program(marlo_classroom_loguploader
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/main.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Uploader.cpp ${CMAKE_CURRENT_LIST_DIR}/Uploader.h
        ${CMAKE_CURRENT_LIST_DIR}/loguploader.qrc
    LIBS ls_base ls_upload ls_upload_base64)
target_include_directories(marlo_classroom_loguploader PRIVATE ${CMAKE_CURRENT_LIST_DIR})
