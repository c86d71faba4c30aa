# The programs' log files and the record store of files waiting for upload.
target_sources(ls_base PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Log.cpp ${CMAKE_CURRENT_LIST_DIR}/Log.h
    ${CMAKE_CURRENT_LIST_DIR}/LogExcerpt.cpp ${CMAKE_CURRENT_LIST_DIR}/LogExcerpt.h
    ${CMAKE_CURRENT_LIST_DIR}/LogLine.cpp ${CMAKE_CURRENT_LIST_DIR}/LogLine.h
    ${CMAKE_CURRENT_LIST_DIR}/LogUploadRecord.cpp ${CMAKE_CURRENT_LIST_DIR}/LogUploadRecord.h
    ${CMAKE_CURRENT_LIST_DIR}/ProgramLog.cpp ${CMAKE_CURRENT_LIST_DIR}/ProgramLog.h)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/Log.cpp PROPERTIES
    COMPILE_DEFINITIONS LS_CLIENT_VERSION="${LS_CLIENT_VERSION}")
target_link_libraries(ls_base PUBLIC Qt5::Sql)
