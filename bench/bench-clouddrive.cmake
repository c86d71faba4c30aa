# Listing a cloud-drive folder of 5,000 files, from the reply's bytes to the painted table,
# against parsing the same reply alone.
add_ls_bench(bench_clouddrive SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_clouddrive.cpp
    LIBS ls_client Qt5::Widgets)
