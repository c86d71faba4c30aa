# The panels laid over a courseware window and the page bar, with their grabs.
add_ls_test(tst_coursewarepanels SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_coursewarepanels.cpp
    LIBS ls_client_shared)
target_include_directories(tst_coursewarepanels PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
target_compile_definitions(tst_coursewarepanels PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
