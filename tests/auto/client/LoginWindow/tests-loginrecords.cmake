# Login records and the settings stores; no peer needed.
add_ls_test(tst_loginrecords SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_loginrecords.cpp LIBS ls_client_shared)

# The remembered login and the re-login, once with a throwaway keyring in a D-Bus
# session of its own and once with no secret service at all.
if(TARGET ls_testservice)
    add_ls_test(tst_rememberedlogin
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_rememberedlogin.cpp
        LIBS ls_client_shared ls_testservice qt5keychain
        WRAPPER ${CMAKE_CURRENT_LIST_DIR}/with-keychain.sh
        TIMEOUT 180)
    add_test(NAME tst_rememberedlogin_nokeychain
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh env -u DBUS_SESSION_BUS_ADDRESS
                $<TARGET_FILE:tst_rememberedlogin>)
    set_tests_properties(tst_rememberedlogin_nokeychain PROPERTIES TIMEOUT 180)
endif()
