/*
 * Builds a fixed-size box with a title bar, an optional label beside a text field, an optional tip
 * below it and two buttons, and reports the answer through signals. Typing in the field switches
 * the confirm button on and off; a click on it emits ok with the text, while the cancel button and
 * OnCloseClicked() both emit cancel. In each case the signal goes out first and close() follows.
 * The setters act on widgets made in the constructor, so they work before or after the box is
 * shown.
 */
#include "CustomInputDlg.h"

#include "Common/CommonTitleBar.h"
#include "Common/CustomLineEdit.h"
#include "Common/DialogButtonRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kBoxSize(420, 200);
const QSize kEditSize(200, 26);
const int kDefaultMaxLength = 100;
const int kRowSpacing = 10;
const int kTipSpacing = 9;
const int kBottomSpacing = 20;

// An empty string hides the label, and a hidden widget takes no room in a Qt layout.
void setTextAndVisibility(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

CustomInputDlg::CustomInputDlg(QWidget *parent) : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CustomInputDlg"));
    setFixedSize(kBoxSize);
    SetEnterEnable(true);
    SetDisplayBtns(CloseBtn);

    m_titleBar = new CommonTitleBar(m_contentFrame);

    m_contentLabel = new QLabel(m_contentFrame);
    m_contentLabel->setObjectName(QStringLiteral("CustomInputContentLabel"));
    m_contentLabel->hide();

    m_edit = new CustomLineEdit(m_contentFrame);
    m_edit->setObjectName(QStringLiteral("CommonEdit"));
    m_edit->setFixedSize(kEditSize);
    m_edit->setMaxLength(kDefaultMaxLength);
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);

    m_tipLabel = new QLabel(m_contentFrame);
    m_tipLabel->setObjectName(QStringLiteral("CustomInputContentTip"));
    m_tipLabel->setAlignment(Qt::AlignCenter);
    m_tipLabel->hide();

    // The row object is a local that only hands over pointers: the buttons live on as children of
    // m_contentFrame, and the layout once it is added below.
    DialogButtonRow buttons(m_contentFrame, DialogButtonRow::Confirm | DialogButtonRow::Cancel,
                            QString(), QString());
    m_confirmBtn = buttons.confirm;
    m_cancelBtn = buttons.cancel;
    m_confirmBtn->setEnabled(false);

    auto *inputRow = new QHBoxLayout;
    inputRow->addStretch();
    inputRow->addWidget(m_contentLabel);
    inputRow->addSpacing(kRowSpacing);
    inputRow->addWidget(m_edit);
    // Matches the gap before the field, which stays when the label is hidden, so that the field
    // alone still sits in the middle.
    inputRow->addSpacing(kRowSpacing);
    inputRow->addStretch();

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addStretch();
    layout->addLayout(inputRow);
    layout->addSpacing(kTipSpacing);
    layout->addWidget(m_tipLabel);
    layout->addStretch();
    layout->addLayout(buttons.layout);
    layout->addSpacing(kBottomSpacing);

    // textEdited fires for user edits but not for setText(), so text set from code would leave the
    // button as it was.
    connect(m_edit, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_confirmBtn->setEnabled(!text.isEmpty()); });
    connect(m_confirmBtn, &QPushButton::clicked, this, [this] {
        emit ok(m_edit->text());
        close();
    });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] {
        emit cancel();
        close();
    });
}

void CustomInputDlg::setTitle(const QString &title)
{
    m_titleBar->SetTitle(title);
}

void CustomInputDlg::setContentTitle(const QString &text)
{
    setTextAndVisibility(m_contentLabel, text);
}

void CustomInputDlg::setContentTip(const QString &text)
{
    setTextAndVisibility(m_tipLabel, text);
}

void CustomInputDlg::setMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

void CustomInputDlg::setValidator(QValidator *validator)
{
    m_edit->setValidator(validator);
}

void CustomInputDlg::showEvent(QShowEvent *event)
{
    MaskLayerDlg::showEvent(event);
    activateWindow();
    m_edit->setFocus();
}

void CustomInputDlg::OnCloseClicked()
{
    emit cancel();
    close();
}

} // namespace LS
