# The client program.
add_ls_program(marlo_classroom SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS ls_client)
# In a sanitizer build the program only serves the tests, which start it on a display: there
# its windows load the GL driver, which it must keep loaded until the leak check (see the file).
if(LS_SANITIZE)
    target_sources(marlo_classroom PRIVATE ${CMAKE_SOURCE_DIR}/tests/sanitizers/GlDriverNeverClosed.cpp)
    target_link_options(marlo_classroom PRIVATE -Wl,--export-dynamic-symbol=dlclose)
endif()
