#pragma once

#include "LoginWindow/LoginResponse.h"

namespace LS {

// The answer to a verification-code login: a login answer plus a password form
// that a later password login may send as it is.
struct VerifyCodeLoginResponse : LoginResponse
{
    QString pwd;
};

} // namespace LS
