# The group contest's teams, which the seats show.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PKGroupMember.cpp ${CMAKE_CURRENT_LIST_DIR}/PKGroupMember.h)
