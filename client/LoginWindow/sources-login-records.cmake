# The login records, the remembered login and the per-machine settings store.
set(_login ${CMAKE_CURRENT_LIST_DIR})
target_sources(ls_client_objects PRIVATE
    ${_login}/../GlobalConfig.cpp ${_login}/../GlobalConfig.h
    ${_login}/LoginData.cpp ${_login}/LoginData.h
    ${_login}/LoginResponse.h
    ${_login}/LoginVerifyData.cpp ${_login}/LoginVerifyData.h
    ${_login}/PasswordEncoder.cpp ${_login}/PasswordEncoder.h
    ${_login}/TerminalTypeDef.cpp ${_login}/TerminalTypeDef.h
    ${_login}/VerifyCodeLoginResponse.h)
set_source_files_properties(${_login}/LoginData.cpp ${_login}/LoginVerifyData.cpp
    PROPERTIES COMPILE_DEFINITIONS LS_CLIENT_VERSION="${LS_CLIENT_VERSION}")
# The remembered password lives in the system keychain.
target_link_libraries(ls_client_objects PUBLIC qt5keychain)
unset(_login)
