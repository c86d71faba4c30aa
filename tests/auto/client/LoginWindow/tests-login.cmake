# Login records and the settings stores; no peer needed.
add_ls_test(tst_loginrecords SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loginrecords.cpp LIBS ls_client)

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
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updatechecker.cpp LIBS ls_client ls_testservice)
    set_target_properties(tst_updatechecker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_updatecheck_dir})
    add_dependencies(tst_updatechecker ls_dummy_updater)
    unset(_updatecheck_dir)
endif()

# The remembered login and the re-login, once with a throwaway keyring in a D-Bus
# session of its own and once with no secret service at all.
if(TARGET ls_testservice)
    add_ls_test(tst_rememberedlogin
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rememberedlogin.cpp
        LIBS ls_client ls_testservice qt5keychain
        WRAPPER ${CMAKE_CURRENT_LIST_DIR}/with-keychain.sh
        TIMEOUT 180)
    add_test(NAME tst_rememberedlogin_nokeychain
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh env -u DBUS_SESSION_BUS_ADDRESS
                $<TARGET_FILE:tst_rememberedlogin>)
    set_tests_properties(tst_rememberedlogin_nokeychain PROPERTIES TIMEOUT 180)
endif()
