/*
 * Lays out a title bar, a word-wrapped message and a button row in a fixed-size box, and offers a
 * static call that builds, fills and shows one in a single step. A click on confirm or cancel ends
 * the dialog through accept() or reject(), and ShowAnswerBox() ties the resulting signals to the
 * caller's callbacks. A box made directly through the constructor gets neither the callbacks nor
 * the delete-on-close setting from here, so its creator has to connect the dialog signals and see
 * to its lifetime.
 */
#include "CustomMsgBox.h"

#include "Common/CommonTitleBar.h"
#include "Common/DialogButtonRow.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kBoxSize(430, 210);
const QSize kContentSize(420, 100);
const int kContentMargin = 30;
const int kBottomSpacing = 20;

} // namespace

CustomMsgBox::CustomMsgBox(QWidget *parent,
                           const QString &title,
                           int btnFlags,
                           const QString &confirmText,
                           const QString &cancelText)
    : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CustomMsgBox"));
    setFixedSize(kBoxSize);
    SetEnterEnable(true);

    m_titleBar = new CommonTitleBar(m_contentFrame);
    m_titleBar->SetTitle(title);

    auto *contentFrame = new QFrame(m_contentFrame);
    contentFrame->setObjectName(QStringLiteral("CustomMsgBoxContentFrame"));
    m_contentLabel = new QLabel(contentFrame);
    m_contentLabel->setObjectName(QStringLiteral("CustomMsgBoxContentLabel"));
    // Messages carry service replies and names.
    m_contentLabel->setTextFormat(Qt::PlainText);
    m_contentLabel->setFixedSize(kContentSize);
    // The margin applies on all four sides: 420 x 100 less 30 on each side leaves 360 x 40 for the
    // wrapped text.
    m_contentLabel->setMargin(kContentMargin);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignCenter);

    // btnFlags passes through unchanged because Btn and DialogButtonRow::Flag use the same values,
    // 1 for confirm and 2 for cancel. Both buttons are created whatever the flags say, so the
    // connections below need no null check.
    DialogButtonRow buttons(contentFrame, btnFlags, confirmText, cancelText);
    m_confirmBtn = buttons.confirm;
    m_cancelBtn = buttons.cancel;
    connect(m_confirmBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *contentLayout = new QVBoxLayout(contentFrame);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_contentLabel);
    contentLayout->addLayout(buttons.layout);
    contentLayout->addSpacing(kBottomSpacing);

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(contentFrame);
}

void CustomMsgBox::SetText(const QString &text)
{
    m_contentLabel->setText(text);
}

void CustomMsgBox::InformationWithShow(QWidget *parent,
                                       const QString &title,
                                       const QString &text,
                                       const std::function<void()> &onConfirm,
                                       const std::function<void()> &onCancel,
                                       int btnFlags,
                                       const QString &confirmText,
                                       const QString &cancelText,
                                       const QRect &maskRect)
{
    auto *box = new CustomMsgBox(parent, title, btnFlags, confirmText, cancelText);
    box->SetText(text);
    DialogButtonRow::ShowAnswerBox(box, parent, maskRect, onConfirm, onCancel);
}

} // namespace LS
