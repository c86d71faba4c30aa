/*
 * Builds the account row, password row and login button in init(), and turns Enter in either row
 * or a click on the button into loginStart. The other methods use the widgets unchecked, and these
 * are null until init() has run. The button follows the two texts through slotTextChanged, while
 * setOnLogin and releaseOnLogin lock and unlock the whole page around an attempt.
 */
#include "LoginBodyWidget.h"

#include "LoginEdit.h"
#include "LoginEditWidget.h"

#include "Base/LocaleText.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace LS {

LoginBodyWidget::LoginBodyWidget(QWidget *parent) : QFrame(parent) {}

void LoginBodyWidget::init()
{
    setObjectName(QStringLiteral("LoginBodyWidget"));
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(50, 0, 50, 0);
    layout->setSpacing(0);

    m_accountEdit = new LoginEditWidget(LoginEditWidget::Account, this);
    // Accepts digits with blanks or tabs around them, so a pasted " 123 " is kept, while "12 3" is
    // rejected. getAccount strips the blanks again.
    m_accountEdit->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[ \t]*[0-9]+[ \t]*$")), this));

    // Virtual, so a subclass can supply its own row. This works because init() runs after
    // construction; from the constructor, this class's version would be called.
    m_passwordEdit = createPasswordEdit();

    m_loginBtn = new QPushButton(text("IDS_LOGIN"), this);
    m_loginBtn->setObjectName(QStringLiteral("CommonBtn1"));
    m_loginBtn->setFixedSize(222, 36);
    m_loginBtn->setEnabled(false);

    layout->addWidget(m_accountEdit, 4);
    layout->addWidget(m_passwordEdit, 4);
    layout->addSpacing(41);
    layout->addWidget(m_loginBtn);
    layout->addStretch();

    for (LoginEditWidget *edit : {m_accountEdit, m_passwordEdit}) {
        connect(edit->lineEdit(), &QLineEdit::textChanged, this, &LoginBodyWidget::slotTextChanged);
        // Enter is relayed whatever the button's state, so the receiver of loginStart can also get
        // it with a field empty.
        connect(edit->lineEdit(), &LoginEdit::enterKeyPress, this, &LoginBodyWidget::loginStart);
    }
    connect(m_loginBtn, &QPushButton::clicked, this, &LoginBodyWidget::loginStart);
}

LoginEditWidget *LoginBodyWidget::createPasswordEdit()
{
    return new LoginEditWidget(LoginEditWidget::Password, this);
}

QString LoginBodyWidget::getAccount() const
{
    QString account = m_accountEdit->text();
    account.remove(QLatin1Char(' '));
    account.remove(QLatin1Char('\t'));
    return account;
}

QString LoginBodyWidget::getPassword() const
{
    return m_passwordEdit->text();
}

void LoginBodyWidget::setAccount(const QString &account)
{
    m_accountEdit->setText(account);
}

void LoginBodyWidget::setPassword(const QString &password)
{
    m_passwordEdit->setText(password);
}

void LoginBodyWidget::setFocusOn()
{
    m_accountEdit->lineEdit()->setFocus(Qt::OtherFocusReason);
    m_loginBtn->setDefault(true);
}

void LoginBodyWidget::setOnLogin()
{
    m_loginBtn->setText(text("IDS_LOGINNING"));
    // Disables the edits too, so neither typing nor Enter can interfere while the login runs.
    setEnabled(false);
}

void LoginBodyWidget::releaseOnLogin()
{
    m_loginBtn->setText(text("IDS_LOGIN"));
    // Qt keeps a child disabled if it was disabled explicitly, so the button comes back only if
    // both fields had text.
    setEnabled(true);
}

// text belongs to whichever edit changed. If it is empty the answer is known; otherwise both edits
// must be checked.
void LoginBodyWidget::slotTextChanged(const QString &text)
{
    if (text.isEmpty()) {
        m_loginBtn->setEnabled(false);
        return;
    }
    m_loginBtn->setEnabled(!m_accountEdit->text().isEmpty() && !m_passwordEdit->text().isEmpty());
}

} // namespace LS
