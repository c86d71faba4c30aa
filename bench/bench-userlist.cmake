# The user list in a room of 200 participants: each join, state change and leave from the
# bridge's signal to the row shown, against the bare hop of the same signal.
add_ls_bench(bench_userlist SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_userlist.cpp LIBS ls_client)
set_target_properties(bench_userlist PROPERTIES BUILD_RPATH "${LS_FRAMEWORKS_DIR}")
