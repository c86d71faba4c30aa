# The user service with its demo accounts, and the statistics endpoint.
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/UserServiceRoutes.cpp ${CMAKE_CURRENT_LIST_DIR}/UserServiceRoutes.h)
