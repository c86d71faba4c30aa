# The login pages, their edits, the code countdown and the tabs.
add_ls_test(tst_loginwidgets
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loginwidgets.cpp LIBS ls_client_shared)

# The update check runs from a program folder of its own, beside a stand-in updater
# that records how it was started.
if(TARGET ls_testservice)
    set(_updatecheck_dir ${CMAKE_CURRENT_BINARY_DIR}/updatecheck/Contents/MacOS)
    add_executable(ls_dummy_updater ${CMAKE_CURRENT_LIST_DIR}/dummy_updater.cpp)
    ls_apply_common(ls_dummy_updater)
    target_link_libraries(ls_dummy_updater PRIVATE Qt5::Core)
    set_target_properties(ls_dummy_updater PROPERTIES
        OUTPUT_NAME marlo_classroom_updater RUNTIME_OUTPUT_DIRECTORY ${_updatecheck_dir})
    add_ls_test(tst_updatechecker
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updatechecker.cpp LIBS ls_client_shared ls_testservice)
    set_target_properties(tst_updatechecker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_updatecheck_dir})
    add_dependencies(tst_updatechecker ls_dummy_updater)
    unset(_updatecheck_dir)
endif()

# The login flows against the local service, with a throwaway keyring so that a
# remembered password can be stored.
if(TARGET ls_testservice)
    add_ls_test(tst_loginwindow
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loginwindow.cpp
        LIBS ls_client_shared ls_testservice
        WRAPPER ${CMAKE_CURRENT_LIST_DIR}/with-keychain.sh
        TIMEOUT 300)
endif()
