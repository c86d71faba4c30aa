# A crowd of 50 writers on a real classroom window for a minute while the class goes on, against
# the same crowd with the board's ink given no memory for its tiles; and the crowd once more
# through the local service's room host.
if(TARGET ls_roomfixture)
    add_ls_bench(bench_crowd SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_crowd.cpp LIBS ls_roomfixture)
    set_target_properties(bench_crowd PROPERTIES BUILD_RPATH "${LS_FRAMEWORKS_DIR}")
    target_include_directories(bench_crowd PRIVATE
        ${CMAKE_SOURCE_DIR}/tests/auto/client/ClassroomWindow/Events)
endif()
