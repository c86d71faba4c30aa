# The client program.
add_ls_program(marlo_classroom SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS ls_client)
