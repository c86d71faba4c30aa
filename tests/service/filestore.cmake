# The file store of the upload library, with the token mix it shares with the library.
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FileStore.cpp ${CMAKE_CURRENT_LIST_DIR}/FileStore.h)
target_include_directories(ls_testservice PRIVATE ${CMAKE_SOURCE_DIR}/LogUploader/upload)
