# The canvas's bars: the main toolbar, the bottom bar and the courseware tab bar, with
# their pictures and style sheets.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MainToolbarView.cpp ${CMAKE_CURRENT_LIST_DIR}/MainToolbarView.h
    ${CMAKE_CURRENT_LIST_DIR}/MainToolbarButton.cpp ${CMAKE_CURRENT_LIST_DIR}/MainToolbarButton.h
    ${CMAKE_CURRENT_LIST_DIR}/MainBottombarView.cpp ${CMAKE_CURRENT_LIST_DIR}/MainBottombarView.h
    ${CMAKE_CURRENT_LIST_DIR}/MainTabbarView.cpp ${CMAKE_CURRENT_LIST_DIR}/MainTabbarView.h
    ${CMAKE_CURRENT_LIST_DIR}/MainTabView.cpp ${CMAKE_CURRENT_LIST_DIR}/MainTabView.h
    ${CMAKE_CURRENT_LIST_DIR}/MainTabAnimation.cpp ${CMAKE_CURRENT_LIST_DIR}/MainTabAnimation.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_SOURCE_DIR}/client/Resources/canvasbars.qrc)
