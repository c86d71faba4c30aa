/*
 * Renews a login from remembered credentials: relogin() asks GlobalConfig for them, the callback
 * passes them to LoginWithRemembered, and the inherited Login sends them. The answer comes back
 * through the base class's own signals, which the constructor ties to this object. m_busy is set
 * before the fetch and makes further calls return at once.
 */
#include "ReloginHttpHelper.h"

#include "GlobalConfig.h"
#include "LoginWindow/PasswordEncoder.h"
#include "UserConfig.h"

#include <QDebug>

namespace LS {

ReloginHttpHelper::ReloginHttpHelper(QObject *parent) : LoginHttpHelper(parent)
{
    connect(this, &LoginHttpHelper::signal_loginResponse, this,
            &ReloginHttpHelper::setConfigOnReloginDone);
    // A signal connected to a signal: reloginFailed takes no arguments, so Qt drops the code and
    // message.
    connect(this, &LoginHttpHelper::signal_loginNetworkError, this,
            &ReloginHttpHelper::reloginFailed);
}

void ReloginHttpHelper::relogin()
{
    if (m_busy)
        return;
    qInfo() << "Relogin";
    m_busy = 1;
    GlobalConfig::GetInstance()->FetchUserLoginInfo(
        this, [this](const QString &account, const QByteArray &pwd, int flag) {
            LoginWithRemembered(account, pwd, flag);
        });
}

void ReloginHttpHelper::LoginWithRemembered(const QString &account, const QByteArray &pwd, int flag)
{
    if (account.isEmpty() || flag == GlobalConfig::NoPassword) {
        qWarning() << "Relogin: no remembered password";
        m_busy = 0;
        emit reloginFailed();
        return;
    }
    const QString password =
        flag == GlobalConfig::EncodedPassword
            ? QString::fromUtf8(PasswordEncoder::encrypt(account.toUtf8(), pwd))
            : QString::fromUtf8(pwd);
    LoginData data;
    Login(data.populate(account, password, flag == GlobalConfig::ServicePassword));
}

void ReloginHttpHelper::setConfigOnReloginDone(const LoginResponse &response)
{
    m_busy = 0;
    if (response.code != 0) {
        qWarning() << "Relogin refused, code:" << response.code;
        emit reloginFailed();
        return;
    }
    // Reached only with code 0, so a refusal leaves the present UserConfig in place. The old one
    // is destroyed before the new identity is configured.
    GlobalConfig::GetInstance()->setNickNameInfo(response.nick_name);
    UserConfig::Destroy();
    UserConfig::Configure(response);
    emit reloginSucceed();
}

} // namespace LS
