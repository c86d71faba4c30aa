#pragma once

#include "Common/MaskLayerDlg.h"

#include <functional>

class QLabel;
class QPushButton;

namespace LS {

class CommonTitleBar;

// A message box over a darkened parent window with a title, a message and a
// confirm and/or cancel button.
class CustomMsgBox : public MaskLayerDlg
{
    Q_OBJECT
public:
    enum Btn { ConfirmBtn = 1, CancelBtn = 2 };

    CustomMsgBox(QWidget *parent,
                 const QString &title,
                 int btnFlags,
                 const QString &confirmText = QString(),
                 const QString &cancelText = QString());

    void SetText(const QString &text);

    // Opens a box that deletes itself once answered; the matching callback runs
    // after the box hides. Empty callbacks are skipped.
    static void InformationWithShow(QWidget *parent,
                                    const QString &title,
                                    const QString &text,
                                    const std::function<void()> &onConfirm,
                                    const std::function<void()> &onCancel,
                                    int btnFlags,
                                    const QString &confirmText = QString(),
                                    const QString &cancelText = QString(),
                                    const QRect &maskRect = QRect());

private:
    CommonTitleBar *m_titleBar = nullptr;
    QLabel *m_contentLabel = nullptr;
    QPushButton *m_confirmBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};

} // namespace LS
