/*
 * Asks for a code by text message and reports the outcome. The button's signal reaches
 * slotFetchMsgCode(), which checks the account, starts the countdown and sends the request through
 * VerifyHttpHelper. Success is passed on as this page's own signal, and failures become toasts.
 * init() must run before the page is used, because it sets up the edit fields.
 */
#include "LoginVerifyWidget.h"

#include "LoginEdit.h"
#include "LoginVerifyEditWidget.h"

#include "Common/ToastWidget.h"
#include "Http/Login/VerifyHttpHelper.h"

#include "Base/LocaleText.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace LS {

namespace {

constexpr int kToastMs = 3000;

} // namespace

LoginVerifyWidget::LoginVerifyWidget(QWidget *parent)
    : LoginBodyWidget(parent), m_verifyHelper(new VerifyHttpHelper(this))
{
    connect(m_verifyHelper, &VerifyHttpHelper::fetchMsgCodeSucceed, this,
            &LoginVerifyWidget::fetchMsgCodeSucceed);
    connect(m_verifyHelper, &VerifyHttpHelper::fetchMsgCodeRejected, this,
            [this](const QString &detail) {
                // No code is coming after a refusal, so the countdown ends and the user can
                // correct the number and ask again at once.
                getVerifyEdit()->stopTimer();
                ToastWidget::Display(
                    this, detail + QLatin1Char(',') + text("IDS_PLEASE_CHECK_PHONE_NUMBER"),
                    kToastMs);
            });
    connect(m_verifyHelper, &VerifyHttpHelper::fetchMsgCodeWaitAmonment, this,
            [this](const QString &detail) {
                getVerifyEdit()->stopTimer();
                ToastWidget::Display(this, detail, kToastMs);
            });
    connect(m_verifyHelper, &VerifyHttpHelper::fetchMsgCodeNetError, this, [this](int, QString) {
        ToastWidget::Display(this, text("IDS_FETCH_MSG_CODE_NET_ERROR"), kToastMs);
    });
}

void LoginVerifyWidget::init()
{
    // The base init() goes first, because the lines below use the account and password edits.
    LoginBodyWidget::init();
    connect(m_accountEdit, &LoginEditWidget::textChanged, this,
            &LoginVerifyWidget::slotAccountTextChanged);
    // Fewer than four digits can still be typed as unfinished input; a letter or a fifth digit is
    // refused.
    m_passwordEdit->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{4}$")), this));
}

LoginVerifyEditWidget *LoginVerifyWidget::getVerifyEdit() const
{
    // The cast holds because createPasswordEdit() makes a LoginVerifyEditWidget for this page.
    return static_cast<LoginVerifyEditWidget *>(m_passwordEdit);
}

LoginEditWidget *LoginVerifyWidget::createPasswordEdit()
{
    auto edit = new LoginVerifyEditWidget(this);
    connect(edit, &LoginVerifyEditWidget::fetchMsgCode, this, &LoginVerifyWidget::slotFetchMsgCode);
    return edit;
}

void LoginVerifyWidget::slotFetchMsgCode()
{
    const QString account = getAccount();
    // Exactly 11 characters are required; any other length ends here, before the countdown starts.
    if (account.size() != kPhoneNumberLength) {
        ToastWidget::Display(this, text("IDS_PLEASE_ENTER_TRUE_PHONE_NUMER"), kToastMs);
        return;
    }
    // Started before the request goes out, so that a refusal finds a running countdown to stop.
    getVerifyEdit()->startTimer();
    m_passwordEdit->lineEdit()->setFocus(Qt::OtherFocusReason);
    m_verifyHelper->fetchMsgCode(account);
}

void LoginVerifyWidget::slotAccountTextChanged(const QString &)
{
    // An emptied account leaves the button as it was; only text enables it.
    if (!getAccount().isEmpty())
        getVerifyEdit()->setVerifyEnabled(true);
}

} // namespace LS
