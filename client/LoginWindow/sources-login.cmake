# The login windows, the code page, the update check and the windows' pictures.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AutoLoginWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/AutoLoginWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginVerifyWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginVerifyWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/LoginWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/LoginWindow.h
    ${CMAKE_CURRENT_LIST_DIR}/UpdateChecker.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateChecker.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/login.qrc)
