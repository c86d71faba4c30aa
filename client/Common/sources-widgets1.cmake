# Frameless dialogs, message boxes, toasts, and the small input and label widgets.
target_sources(ls_client_objects PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/MovableFramelessDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/MovableFramelessDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/ShadowDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/ShadowDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/MaskLayerFrame.cpp ${CMAKE_CURRENT_LIST_DIR}/MaskLayerFrame.h
    ${CMAKE_CURRENT_LIST_DIR}/MaskLayerDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/MaskLayerDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/MaskLayerWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/MaskLayerWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/ShadowView.cpp ${CMAKE_CURRENT_LIST_DIR}/ShadowView.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomAroundShadowEffect.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomAroundShadowEffect.h
    ${CMAKE_CURRENT_LIST_DIR}/CachedDropShadowEffect.cpp ${CMAKE_CURRENT_LIST_DIR}/CachedDropShadowEffect.h
    ${CMAKE_CURRENT_LIST_DIR}/RoundCornerDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/RoundCornerDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/OpacityAniDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/OpacityAniDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/CommonTitleBar.cpp ${CMAKE_CURRENT_LIST_DIR}/CommonTitleBar.h
    ${CMAKE_CURRENT_LIST_DIR}/DialogButtonRow.cpp ${CMAKE_CURRENT_LIST_DIR}/DialogButtonRow.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomMsgBox.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomMsgBox.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomInputDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomInputDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/ToastWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/ToastWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomTextDlg.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomTextDlg.h
    ${CMAKE_CURRENT_LIST_DIR}/ClickableLabel.cpp ${CMAKE_CURRENT_LIST_DIR}/ClickableLabel.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomLineEdit.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomLineEdit.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomEditBox.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomEditBox.h
    ${CMAKE_CURRENT_LIST_DIR}/ElidedTextLabel.cpp ${CMAKE_CURRENT_LIST_DIR}/ElidedTextLabel.h
    ${CMAKE_CURRENT_LIST_DIR}/PlainLabel.h
    ${CMAKE_CURRENT_LIST_DIR}/MovieLabel.cpp ${CMAKE_CURRENT_LIST_DIR}/MovieLabel.h
    ${CMAKE_CURRENT_LIST_DIR}/RoundCornerMark.cpp ${CMAKE_CURRENT_LIST_DIR}/RoundCornerMark.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomProgressBar.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomProgressBar.h
    ${CMAKE_CURRENT_LIST_DIR}/AnimatedProgressBar.cpp ${CMAKE_CURRENT_LIST_DIR}/AnimatedProgressBar.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomCalendarWidget.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomCalendarWidget.h
    ${CMAKE_CURRENT_LIST_DIR}/CustomCheckableBtn.cpp ${CMAKE_CURRENT_LIST_DIR}/CustomCheckableBtn.h
)
target_sources(ls_client_rc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../Resources/skin.qrc)
