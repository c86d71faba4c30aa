#pragma once

#include <functional>

#include <QList>
#include <QString>

namespace LS {
namespace Test {

class LocalService;

// The user service (login, verification codes, keep-alive, profile) and the
// statistics endpoint, with a few demo accounts.
struct DemoAccount
{
    QString phone;
    QString password;
    quint32 uid = 0;
    QString nickName;
    int bizRole = 0;
    int bizType = 0;
    int monitor = 0;
};

// The accounts a trial run can log in with.
QList<DemoAccount> demoAccounts();
// The verification code every demo account receives.
QString demoVerificationCode();
// The password form a code login hands out for the account.
QString servicePasswordForm(const DemoAccount &account);

// Whether a token is a live session of that uid; may be called from any thread.
using SessionCheck = std::function<bool(quint32 uid, const QString &token)>;

// Routes under "/api/v1/user/" and "/api/v1/statics/new_event". Each call starts
// from fresh state: no codes sent, the demo accounts as listed, and no sessions but
// those kept in sessionFile (when given), which every login updates. Gives the check of
// these routes' sessions, for the service's other channels.
SessionCheck registerUserServiceRoutes(LocalService &service,
                                       const QString &sessionFile = QString());

} // namespace Test
} // namespace LS
