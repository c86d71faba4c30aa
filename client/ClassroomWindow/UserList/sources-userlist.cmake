# The classroom's user list.
target_sources(ls_client PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UserListView.cpp ${CMAKE_CURRENT_LIST_DIR}/UserListView.h)
