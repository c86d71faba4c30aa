# The demo state the service's areas share, and the walk over their routes. Each area
# adds its own fragment: ls_add_demo_routes(<its register function> <its sources>).
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DemoState.cpp ${CMAKE_CURRENT_LIST_DIR}/DemoState.h
    ${CMAKE_CURRENT_LIST_DIR}/ServiceClientRoutes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceClientRoutes.h)
