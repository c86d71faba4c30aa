#pragma once

#include <QString>

namespace LS {

// A login with a verification code received by text message; the password stays empty.
struct LoginVerifyData
{
    QString account;
    QString password;
    QString version;
    quint32 terminalType = 0;
    QString code;

    LoginVerifyData &populate(const QString &account, const QString &code);
};

} // namespace LS
