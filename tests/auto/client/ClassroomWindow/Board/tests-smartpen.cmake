# Smart pens: the bridge over the stand-in kit, samples on their way to a board, and the
# pen picker.
add_ls_test(tst_smartpen SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_smartpen.cpp LIBS ls_client)
target_include_directories(tst_smartpen PRIVATE ${CMAKE_SOURCE_DIR}/tests/auto/client/Common)
target_compile_definitions(tst_smartpen PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
