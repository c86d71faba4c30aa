# The upload library: no Qt, linked by the log uploader and the client.
# Base64::encodeFromArray is not part of it: the log uploader links
# ls_upload_base64, the client the real-time library that exports the same class.
add_library(ls_upload_base64 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Base64.cpp ${CMAKE_CURRENT_LIST_DIR}/Base64.h)
target_include_directories(ls_upload_base64 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(ls_upload_base64 PRIVATE -Wall -Wextra)

find_package(Threads REQUIRED)
add_library(ls_upload STATIC
    ${CMAKE_CURRENT_LIST_DIR}/CTrack.cpp ${CMAKE_CURRENT_LIST_DIR}/CTrack.h
    ${CMAKE_CURRENT_LIST_DIR}/MD5.cpp ${CMAKE_CURRENT_LIST_DIR}/MD5.h
    ${CMAKE_CURRENT_LIST_DIR}/upload_json.h
    ${CMAKE_CURRENT_LIST_DIR}/upload_log.cpp ${CMAKE_CURRENT_LIST_DIR}/upload_log.h
    ${CMAKE_CURRENT_LIST_DIR}/upload_sdk.cpp ${CMAKE_CURRENT_LIST_DIR}/upload_sdk.h
    ${CMAKE_CURRENT_LIST_DIR}/upload_text.h
    ${CMAKE_CURRENT_LIST_DIR}/upload_token.h
    ${CMAKE_CURRENT_LIST_DIR}/uploader.cpp ${CMAKE_CURRENT_LIST_DIR}/uploader.h
    ${CMAKE_CURRENT_LIST_DIR}/uploader_transfer.cpp)
target_include_directories(ls_upload PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_options(ls_upload PRIVATE -Wall -Wextra)
target_link_libraries(ls_upload PUBLIC
    PkgConfig::CURL PkgConfig::SQLITE3 ls::rapidjson Threads::Threads)
