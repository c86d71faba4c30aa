# The password, re-login and verification-code clients of the user service.
set(_loginhttp ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_loginhttp}/LoginHttpHelper.cpp ${_loginhttp}/LoginHttpHelper.h
    ${_loginhttp}/ReloginHttpHelper.cpp ${_loginhttp}/ReloginHttpHelper.h
    ${_loginhttp}/VerifyHttpHelper.cpp ${_loginhttp}/VerifyHttpHelper.h)
set_source_files_properties(${_loginhttp}/VerifyHttpHelper.cpp
    PROPERTIES COMPILE_DEFINITIONS LS_CLIENT_VERSION="${LS_CLIENT_VERSION}")
unset(_loginhttp)
