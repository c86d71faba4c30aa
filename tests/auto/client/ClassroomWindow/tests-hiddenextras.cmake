# The credits window and the jump game with scripted players, and their pictures under X.
# A second run starts with an empty names text, which the locale table only takes first.
add_ls_test(tst_hiddenextras
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hiddenextras.cpp
            ${CMAKE_CURRENT_LIST_DIR}/../Common/Media/ScriptedMediaPlayer.h
    LIBS ls_client_shared
    LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
target_include_directories(tst_hiddenextras PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/../Common ${CMAKE_CURRENT_LIST_DIR}/../Common/Media)
target_compile_definitions(tst_hiddenextras PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
add_test(NAME tst_hiddenextras_emptynames
    COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh env LS_TEST_EMPTY_NAMES=1
            $<TARGET_FILE:tst_hiddenextras> creditsWithoutNames)
set_tests_properties(tst_hiddenextras_emptynames PROPERTIES TIMEOUT 60)
