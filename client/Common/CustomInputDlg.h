#pragma once

#include "Common/MaskLayerDlg.h"

class QLabel;
class QPushButton;
class QValidator;

namespace LS {

class CommonTitleBar;
class CustomLineEdit;

// A box asking for one line of text. Confirm stays disabled while the field is
// empty; the caller owns the box and listens to ok and cancel.
class CustomInputDlg : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit CustomInputDlg(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setContentTitle(const QString &text);
    void setContentTip(const QString &text);
    void setMaxLength(int length);
    void setValidator(QValidator *validator);

signals:
    void ok(QString dirName);
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;
    void OnCloseClicked() override;

private:
    CommonTitleBar *m_titleBar = nullptr;
    QLabel *m_contentLabel = nullptr;
    CustomLineEdit *m_edit = nullptr;
    QLabel *m_tipLabel = nullptr;
    QPushButton *m_confirmBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
};

} // namespace LS
