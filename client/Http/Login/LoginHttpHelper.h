#pragma once

#include "LoginWindow/LoginData.h"
#include "LoginWindow/LoginResponse.h"
#include "LoginWindow/VerifyCodeLoginResponse.h"

#include <QObject>

namespace LS {

class HttpReply;
struct LoginVerifyData;

// Logs a user in with a password or a verification code. Answers of any result
// code come as the response signals; failed transfers as the net-error signals.
class LoginHttpHelper : public QObject
{
    Q_OBJECT
public:
    explicit LoginHttpHelper(QObject *parent = nullptr);

    void Login(const LoginData &data);
    void LoginWithVerifyCode(const LoginVerifyData &data);

    void ParseLoginResponse(const QByteArray &body, LoginResponse &response);
    void parseVerifyCodeResponse(const QByteArray &body, VerifyCodeLoginResponse &response);

signals:
    void signal_loginResponse(const LS::LoginResponse &response);
    void signal_loginNetworkError(int code, const QString &msg);
    void signal_verifyCodeLoginResponse(const LS::VerifyCodeLoginResponse &response);
    void signal_verifyCodeLoginNetError(int code, const QString &msg);

protected slots:
    void slotLoginResponse(LS::HttpReply *reply);
    void slotVerifyCodeLoginResponse(LS::HttpReply *reply);

private:
    void SendLogin();

    LoginData m_loginData;
    // Only the first failed transfer of a password login is retried, once.
    bool m_retryPermit = true;
};

} // namespace LS
