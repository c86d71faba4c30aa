# The demo state the service's areas share, and the walk over their routes. Each area
# adds its own fragment: ls_add_demo_routes(<its register function> <its sources>).
target_sources(ls_testservice PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DemoState.cpp ${CMAKE_CURRENT_LIST_DIR}/DemoState.h
    ${CMAKE_CURRENT_LIST_DIR}/ServiceClientRoutes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ServiceClientRoutes.h)
target_compile_definitions(ls_testservice PRIVATE
    LS_DEMO_CONTENT_DIR="${CMAKE_BINARY_DIR}/demo-content"
    LS_SOURCE_CONTENT_DIR="${CMAKE_CURRENT_LIST_DIR}/content")
