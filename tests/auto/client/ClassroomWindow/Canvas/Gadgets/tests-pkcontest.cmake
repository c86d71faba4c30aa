# The group contest in a class: the client with scripted participants on the room fixture,
# with its panel and result picture drawn under X.
if(TARGET ls_testservice)
    add_ls_test(tst_pkcontest SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pkcontest.cpp
        LIBS ls_roomfixture LABELS display WRAPPER ${LS_DISPLAY_WRAPPER})
    target_compile_definitions(tst_pkcontest PRIVATE LS_GRAB_DIR="${CMAKE_BINARY_DIR}/widget-grabs")
endif()
