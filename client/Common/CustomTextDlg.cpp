/*
 * Shows a long text in a scroll area, above a radio button with a notice and a button row, and
 * keeps confirm disabled until the radio button is checked. Which notice appears depends on the
 * server environment read when the box is built. Information() creates a box, sets the text and
 * passes it to ShowAnswerBox(), which connects the callbacks to accept and reject and shows it.
 * SetText() can also be called later, and replaces the whole text.
 */
#include "CustomTextDlg.h"

#include "Base/Locale.h"
#include "Base/ServerConfig.h"
#include "Common/CommonTitleBar.h"
#include "Common/DialogButtonRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace LS {
namespace {

const QSize kBoxSize(730, 540);
const QSize kContentMinSize(700, 400);
const QSize kNoticeSize(700, 80);
const int kMargin = 30;
const int kBottomSpacing = 20;

} // namespace

CustomTextDlg::CustomTextDlg(QWidget *parent,
                             const QString &title,
                             int btnFlags,
                             const QString &confirmText,
                             const QString &cancelText)
    : MaskLayerDlg(parent)
{
    setObjectName(QStringLiteral("CustomTextDlg"));
    SetEnterEnable(true);
    setFixedSize(kBoxSize);

    auto *titleBar = new CommonTitleBar(m_contentFrame);
    titleBar->SetTitle(title);

    auto *contentFrame = new QFrame(m_contentFrame);
    contentFrame->setObjectName(QStringLiteral("CustomTextDlgContentFrame"));

    auto *scrollArea = new QScrollArea(contentFrame);
    scrollArea->setBackgroundRole(QPalette::BrightText);
    scrollArea->setWidgetResizable(true);
    // Made without a parent because setWidget() below gives the scroll area ownership of it.
    m_contentLabel = new QLabel;
    m_contentLabel->setObjectName(QStringLiteral("CustomTextDlgContentLabel"));
    // Plain text, so that any markup in the message appears as typed and the line breaks put in by
    // SetText() hold.
    m_contentLabel->setTextFormat(Qt::PlainText);
    m_contentLabel->setMargin(kMargin);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft);
    // With a resizable widget the scroll area stretches the label to the view but not below this
    // size; wrapped text that needs more height scrolls.
    m_contentLabel->setMinimumSize(kContentMinSize);
    scrollArea->setWidget(m_contentLabel);

    m_checkBtn = new QRadioButton(contentFrame);
    m_noticeLabel = new QLabel(contentFrame);
    m_noticeLabel->setFixedSize(kNoticeSize);
    m_noticeLabel->setContentsMargins(0, 0, kMargin, 0);
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->setAlignment(Qt::AlignLeft);
    m_noticeLabel->setOpenExternalLinks(true);
    // Any environment other than RD gets the PD notice.
    const bool rd = ServerConfig::GetInstance()->GetEnv() == ServerConfig::RD;
    m_noticeLabel->setText(
        Locale::GetInstance()->GetStringFromID(rd ? QStringLiteral("IDS_CHANGE_ENTITY_CHECK_RD")
                                                  : QStringLiteral("IDS_CHANGE_ENTITY_CHECK_PD")));

    auto *checkRow = new QHBoxLayout;
    checkRow->setContentsMargins(kMargin, 0, kMargin, 0);
    checkRow->setSpacing(0);
    checkRow->addWidget(m_checkBtn, 0, Qt::AlignTop);
    checkRow->addStretch();
    checkRow->addWidget(m_noticeLabel);

    DialogButtonRow buttons(contentFrame, btnFlags, confirmText, cancelText);
    m_confirmBtn = buttons.confirm;
    m_cancelBtn = buttons.cancel;
    m_confirmBtn->setEnabled(false);
    // clicked passes on the new checked state, so it fits setEnabled() directly. It does not fire
    // for setChecked(), so checking the button from code would leave confirm disabled.
    connect(m_checkBtn, &QRadioButton::clicked, m_confirmBtn, &QPushButton::setEnabled);
    connect(m_confirmBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *contentLayout = new QVBoxLayout(contentFrame);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(scrollArea);
    contentLayout->addLayout(checkRow);
    contentLayout->addLayout(buttons.layout);
    contentLayout->addSpacing(kBottomSpacing);

    auto *layout = new QVBoxLayout(m_contentFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(contentFrame);
}

void CustomTextDlg::SetText(const QString &text)
{
    QString shown = text;
    // Works on a copy, since the argument is const. Matches are taken from the left without
    // overlap: "a###b" becomes two lines, and "####" a break followed by one "#".
    shown.replace(QLatin1String("###"), QLatin1String("\n"), Qt::CaseSensitive);
    m_contentLabel->setText(shown);
}

void CustomTextDlg::Information(QWidget *parent,
                                const QString &title,
                                const QString &text,
                                const std::function<void()> &onConfirm,
                                const std::function<void()> &onCancel,
                                int btnFlags,
                                const QString &confirmText,
                                const QString &cancelText,
                                const QRect &maskRect)
{
    auto *box = new CustomTextDlg(parent, title, btnFlags, confirmText, cancelText);
    box->SetText(text);
    DialogButtonRow::ShowAnswerBox(box, parent, maskRect, onConfirm, onCancel);
}

} // namespace LS
