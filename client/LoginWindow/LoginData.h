#pragma once

#include <QString>

namespace LS {

// A password login as the user service expects it.
struct LoginData
{
    QString account;
    // An MD5 digest in lower-case hex, or a password form the service handed out earlier.
    QString password;
    QString version;
    quint32 terminalType = 0;

    LoginData &populate(const QString &account, const QString &password, bool alreadyEncoded);
};

} // namespace LS
