/*
 * Fills the request for a verification-code login and returns the object itself.
 */
#include "LoginVerifyData.h"

#include "LoginWindow/TerminalTypeDef.h"

namespace LS {

LoginVerifyData &LoginVerifyData::populate(const QString &account, const QString &code)
{
    // this-> is needed because the parameters hide the fields of the same name.
    this->account = account;
    version = QStringLiteral(LS_CLIENT_VERSION);
    terminalType = quint32(TerminalTypeDef::getLoginTerminalType());
    this->code = code;
    return *this;
}

} // namespace LS
