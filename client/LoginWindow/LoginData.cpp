#include "LoginData.h"

#include "LoginWindow/TerminalTypeDef.h"

#include <QCryptographicHash>

namespace LS {

LoginData &LoginData::populate(const QString &account, const QString &password, bool alreadyEncoded)
{
    this->account = account;
    if (alreadyEncoded) {
        this->password = password;
    } else {
        // The service checks the digest of the Latin-1 bytes; characters outside
        // Latin-1 become "?" before hashing, as they always have.
        this->password = QString::fromLatin1(
            QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Md5).toHex());
    }
    version = QStringLiteral(LS_CLIENT_VERSION);
    terminalType = quint32(TerminalTypeDef::getLoginTerminalType());
    return *this;
}

} // namespace LS
