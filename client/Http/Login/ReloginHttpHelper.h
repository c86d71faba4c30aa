#pragma once

#include "Http/Login/LoginHttpHelper.h"

namespace LS {

// Logs in again with the remembered account when the service no longer accepts
// the session, and puts the new identity in force.
class ReloginHttpHelper : public LoginHttpHelper
{
    Q_OBJECT
public:
    explicit ReloginHttpHelper(QObject *parent = nullptr);

    // Does nothing while an attempt is outstanding.
    void relogin();
    void setConfigOnReloginDone(const LS::LoginResponse &response);

signals:
    void reloginSucceed();
    // The session could not be renewed: refused, failed in transport, or no
    // remembered password to log in with.
    void reloginFailed();

private:
    void LoginWithRemembered(const QString &account, const QByteArray &pwd, int flag);

    int m_busy = 0;
};

} // namespace LS
