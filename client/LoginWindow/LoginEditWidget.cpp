/*
 * Builds a fixed-size row of a line edit and a side button, set up for its kind of input by
 * adjustEditType, and forwards the edit's text changes as its own signal. The account kind hides
 * the side button, the password kind makes it a show/hide switch, and the verify code kind leaves
 * both widgets for other code to set up.
 */
#include "LoginEditWidget.h"

#include "LoginEdit.h"

#include "Base/LocaleText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace LS {

namespace {

constexpr int kAccountMaxLength = 15;
// The edit truncates longer text, also when set from code: a 32-digit hash would be cut to 20
// characters.
constexpr int kPasswordMaxLength = 20;

} // namespace

LoginEditWidget::LoginEditWidget(EditType type, QWidget *parent)
    : QFrame(parent)
    , m_edit(new LoginEdit(this))
    , m_sideBtn(new QPushButton(this))
    , m_rowLayout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("LoginEditWidget"));
    setFixedSize(222, 40);

    m_edit->setObjectName(QStringLiteral("LoginEditWidget_edit"));
    m_edit->setFixedHeight(30);
    // Without an input method, keys arrive as plain characters and no composition window opens.
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_sideBtn->setCursor(Qt::PointingHandCursor);

    adjustEditType(type);

    auto column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // The two stretches centre the 30-pixel edit in the 40-pixel row, leaving 5 pixels above and
    // below.
    column->addStretch();
    column->addWidget(m_edit);
    column->addStretch();
    m_rowLayout->setSpacing(0);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->addLayout(column);
    m_rowLayout->addWidget(m_sideBtn);

    connect(m_edit, &QLineEdit::textChanged, this, &LoginEditWidget::textChanged);
}

// Adds settings without undoing those of an earlier type, and each Password call connects the side
// button once more, so call it once per row.
void LoginEditWidget::adjustEditType(EditType type)
{
    switch (type) {
    case Account:
        // Qualified because the member text() hides the free function of that name.
        m_edit->setPlaceholderText(LS::text("IDS_PLEASE_INPUT_PHONE_NUM"));
        m_edit->setMaxLength(kAccountMaxLength);
        m_sideBtn->hide();
        break;
    case Password:
        m_edit->setPlaceholderText(LS::text("IDS_PLEASE_INPUT_PASSWORD"));
        m_edit->setEchoMode(QLineEdit::Password);
        m_edit->setMaxLength(kPasswordMaxLength);
        m_edit->setContextMenuPolicy(Qt::NoContextMenu);
        m_sideBtn->setToolTip(LS::text("IDS_DISPLAY_PASSWORD"));
        m_sideBtn->setCheckable(true);
        m_sideBtn->setObjectName(QStringLiteral("LoginEditWidget_visible"));
        // checked is the state after the click: true shows the characters, false masks them.
        connect(m_sideBtn, &QPushButton::clicked, this, [this](bool checked) {
            m_edit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
        });
        break;
    case VerifyCode:
        break;
    }
}

void LoginEditWidget::setText(const QString &text)
{
    m_edit->setText(text);
}

QString LoginEditWidget::text() const
{
    return m_edit->text();
}

} // namespace LS
