#pragma once

#include "Common/MaskLayerDlg.h"

#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace LS {

// A long-text box that the user must acknowledge with a radio button before
// confirming.
class CustomTextDlg : public MaskLayerDlg
{
    Q_OBJECT
public:
    CustomTextDlg(QWidget *parent,
                  const QString &title,
                  int btnFlags,
                  const QString &confirmText = QString(),
                  const QString &cancelText = QString());

    // "###" in the text stands for a line break.
    void SetText(const QString &text);

    static void Information(QWidget *parent,
                            const QString &title,
                            const QString &text,
                            const std::function<void()> &onConfirm,
                            const std::function<void()> &onCancel,
                            int btnFlags,
                            const QString &confirmText = QString(),
                            const QString &cancelText = QString(),
                            const QRect &maskRect = QRect());

private:
    QLabel *m_contentLabel = nullptr;
    QRadioButton *m_checkBtn = nullptr;
    QLabel *m_noticeLabel = nullptr;
    QPushButton *m_confirmBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};

} // namespace LS
