/*
 * Lets the user edit a nick name in a fixed-position dialog and hands the result over through the
 * ok signal. Each edit runs through checkNickNameValidator, which switches the confirm button and
 * the look of the hint. Confirming emits the text and then closes, while cancelling just closes.
 */
#include "NickSettingDialog.h"

#include "MainWindow/NickNameValidator.h"

#include "Common/CustomEditBox.h"

#include "Base/LocaleText.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace LS {
namespace {

QPushButton *makeButton(QWidget *parent, const char *objectName, const char *textId, QPoint pos)
{
    auto *button = new QPushButton(text(textId), parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(90, 30);
    button->setCursor(Qt::PointingHandCursor);
    button->move(pos);
    return button;
}

} // namespace

NickSettingDialog::NickSettingDialog(QWidget *parent) : MaskLayerDlg(parent)
{
    // Closing destroys the dialog, so it must be created with new, and pointers to it must not be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("NickSettingDialog"));
    setFixedSize(430, 210);

    m_titleLabel = new QLabel(m_contentFrame);
    m_titleLabel->setObjectName(QStringLiteral("NickSettingDialogTitle"));
    m_titleLabel->setFixedSize(64, 20);
    m_titleLabel->move(35, 25);

    m_nameBox = new CustomEditBox(m_contentFrame);
    m_nameBox->setEasyMode();
    m_nameBox->setFixedSize(360, 30);
    m_nameBox->move(35, 75);
    m_nameBox->setPlaceholderText(text("IDS_PLEASE_ENTER_NICK_NAME"));

    m_hintLabel = new QLabel(text("IDS_NICK_NAME_SETTING_TEXT"), m_contentFrame);
    m_hintLabel->setObjectName(QStringLiteral("NickSettingDialogText"));
    m_hintLabel->setMinimumWidth(176);
    m_hintLabel->move(35, 105);
    m_hintLabel->adjustSize();

    m_cancelBtn = makeButton(m_contentFrame, "CommonBtn2", "IDS_CANCEL", QPoint(195, 145));
    m_confirmBtn = makeButton(m_contentFrame, "CommonBtn1", "IDS_CONFIRM", QPoint(305, 145));

    m_validator = new NickNameValidator(this);

    connect(m_nameBox, &CustomEditBox::signal_textEdited, this,
            &NickSettingDialog::checkNickNameValidator);
    connect(m_confirmBtn, &QPushButton::clicked, this, &NickSettingDialog::onOkBtnClicked);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QWidget::close);
}

void NickSettingDialog::setNickName(const QString &name)
{
    m_nameBox->SetCurrText(name);
    m_nameBox->selectAll();
}

// Typing replaces the selected name at once.
void NickSettingDialog::showEvent(QShowEvent *event)
{
    MaskLayerDlg::showEvent(event);
    // Keyboard focus takes effect only in the active window, so the window is activated before the
    // name box asks for it.
    activateWindow();
    m_nameBox->setFocus();
}

void NickSettingDialog::checkNickNameValidator(QString text)
{
    // Empty text counts as invalid here, so clearing the box disables the confirm button.
    const bool valid = NickNameValidator::validateName(text, false);
    m_confirmBtn->setEnabled(valid);
    // The object name is what a style sheet selects on, so changing it switches the hint to
    // another rule.
    m_hintLabel->setObjectName(valid ? QStringLiteral("NickSettingDialogText")
                                     : QStringLiteral("NickSettingDialogTextV2"));
    // Qt does not reapply style sheet rules when an object name changes; removing and reapplying
    // the style makes the new look appear.
    m_hintLabel->style()->unpolish(m_hintLabel);
    m_hintLabel->style()->polish(m_hintLabel);
}

void NickSettingDialog::onOkBtnClicked()
{
    // The text is read and sent before closing, because the close leads to the dialog's deletion.
    emit ok(m_nameBox->GetCurrText());
    close();
}

} // namespace LS
