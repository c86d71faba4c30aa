#pragma once

#include "Common/MaskLayerDlg.h"

class QLabel;
class QPushButton;

namespace LS {

class CustomEditBox;
class NickNameValidator;

// Asks for a new nick name over the main window. Confirm is refused while the
// edited name breaks the nick-name rule, and the hint turns red meanwhile.
class NickSettingDialog : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit NickSettingDialog(QWidget *parent = nullptr);

    void setNickName(const QString &name);

    CustomEditBox *nameBox() const { return m_nameBox; }
    QPushButton *confirmBtn() const { return m_confirmBtn; }
    QLabel *hintLabel() const { return m_hintLabel; }

signals:
    void ok(QString nick);

public slots:
    void checkNickNameValidator(QString text);
    void onOkBtnClicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_titleLabel = nullptr;
    CustomEditBox *m_nameBox = nullptr;
    QLabel *m_hintLabel = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    QPushButton *m_confirmBtn = nullptr;
    NickNameValidator *m_validator = nullptr;
};

} // namespace LS
