# Video frame display, Qt Quick hosting and Lottie playback.
add_ls_test(tst_videodisplay SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_videodisplay.cpp LIBS ls_client_shared
    LABELS threads)
add_ls_test(tst_videodisplaygl SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_videodisplaygl.cpp LIBS ls_client_shared
    LABELS display threads WRAPPER ${LS_DISPLAY_WRAPPER})
add_ls_test(tst_qmlwidget
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_qmlwidget.cpp ${CMAKE_CURRENT_LIST_DIR}/qml/testqml.qrc
    LIBS ls_client_shared)
add_ls_test(tst_lottieview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lottieview.cpp ${CMAKE_CURRENT_LIST_DIR}/lottie/testlottie.qrc
    LIBS ls_client_shared LABELS threads)
# The render cache size is read once per process: one executable per setting.
foreach(scenario IN ITEMS 5 abc)
    add_ls_test(tst_lottiecache_${scenario}
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_lottiecache.cpp ${CMAKE_CURRENT_LIST_DIR}/lottie/testlottie.qrc
        LIBS ls_client_shared LABELS threads)
    target_compile_definitions(tst_lottiecache_${scenario} PRIVATE LS_CACHE_SIZE="${scenario}")
endforeach()
# The OpenGL context every other one shares with, made by its first user: each case in a
# process of its own (the full run does the first and skips the others).
add_ls_test(tst_sharedglcontext
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sharedglcontext.cpp ${CMAKE_CURRENT_LIST_DIR}/qml/glcontext.qrc
    LIBS ls_client_shared LABELS display webengine WRAPPER ${LS_DISPLAY_WRAPPER})
foreach(first IN ITEMS webViewFirst videoFirst)
    add_test(NAME tst_sharedglcontext_${first}
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/test-env.sh ${LS_DISPLAY_WRAPPER}
                $<TARGET_FILE:tst_sharedglcontext> ${first})
    set_tests_properties(tst_sharedglcontext_${first} PROPERTIES TIMEOUT 120
        LABELS "display;webengine" ENVIRONMENT LS_TEST_NO_LEAK_CHECK=1)
endforeach()
