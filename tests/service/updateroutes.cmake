# The update information and the demo update.
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UpdateRoutes.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateRoutes.h)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/UpdateRoutes.cpp
    PROPERTIES COMPILE_DEFINITIONS LS_CLIENT_VERSION="${LS_CLIENT_VERSION}")
