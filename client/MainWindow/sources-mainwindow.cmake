# The main window, its content pages, navigation bar and menus, the about dialog
# and the user settings.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/AboutDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/ChangeModeWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/ChangeModeWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/ContentWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/ContentWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/FileChooser.cpp ${CMAKE_CURRENT_LIST_DIR}/FileChooser.h
    ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/MainWindowScalingSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainWindowScalingSupport.h
    ${CMAKE_CURRENT_LIST_DIR}/NavMenuWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/NavMenuWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/NavNamedButton.cpp ${CMAKE_CURRENT_LIST_DIR}/NavNamedButton.h
    ${CMAKE_CURRENT_LIST_DIR}/NavType.h
    ${CMAKE_CURRENT_LIST_DIR}/NavWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/NavWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/NickNameValidator.cpp ${CMAKE_CURRENT_LIST_DIR}/NickNameValidator.h
    ${CMAKE_CURRENT_LIST_DIR}/NickSettingDialog.cpp ${CMAKE_CURRENT_LIST_DIR}/NickSettingDialog.h
    ${CMAKE_CURRENT_LIST_DIR}/UserSettingWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/UserSettingWidget.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mainwindow.qrc)
