# The profile client of the user service.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AvatarSettingHttpHelper.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AvatarSettingHttpHelper.h
    ${CMAKE_CURRENT_LIST_DIR}/UserResponse.h)
