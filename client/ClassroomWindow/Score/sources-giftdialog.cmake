# The teacher's gift dialog: the students' gift states, the table and the dialog.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftInfoItem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftInfoItem.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftInfoManager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftInfoManager.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftTableDelegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftTableDelegate.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftTableModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftTableModel.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftTableView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftTableView.h
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftWidget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScoreUserGiftWidget.h)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../Resources/giftdialog.qrc)
