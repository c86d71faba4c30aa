/*
 * Sends the two kinds of login request, by password and by verification code, and turns their
 * replies into signals. Both build a JSON post, hand it to the network manager and return at once;
 * the matching slot runs when the reply finishes. The slot either emits a network error with code
 * and text, or parses the body into a response record and emits that. The password login keeps its
 * data in the object so that a failed attempt can be sent again, while the code login is sent once
 * per call.
 */
#include "LoginHttpHelper.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpHeader.h"
#include "Http/Global/HttpLogMask.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Login/VerifyHttpHelper.h"
#include "Http/ServiceReplyRules.h"
#include "LoginWindow/LoginVerifyData.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace LS {
namespace {

namespace Rules = ServiceReplyRules;

// The login requests carry no uid or token: nobody is logged in yet.
HttpRequest LoginRequest(const QString &command, const QJsonObject &body)
{
    // The command is appended to the interface address as it is, so any separator between them has
    // to be part of the address already.
    HttpRequest request;
    request.setUrl(DomainConfig::GetInstance()->GetUserServiceInterface() + command);
    request.setHeader(HttpHeader::getHeader(0, QStringLiteral("application/json")));
    request.setData(QJsonDocument(body).toJson(QJsonDocument::Compact));
    return request;
}

// Calls handler with the reply when it finishes, if receiver still exists, and
// releases the reply in every case.
template<typename Receiver>
void OnFinished(HttpReply *reply, Receiver *receiver, void (Receiver::*handler)(HttpReply *))
{
    // The receiver is the context object of this connection: once it is destroyed Qt drops the
    // connection, and the lambda cannot run with a dangling receiver.
    QObject::connect(reply, &HttpReply::finished, receiver,
                     [receiver, handler, reply] { (receiver->*handler)(reply); });
    // deleteLater frees the reply from the event loop, not inside the signal, so the handler can
    // read it throughout its call. The handler must not keep the pointer for later.
    QObject::connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
}

// Member is deduced from both the field and the rule's return type, so the two must match exactly;
// a rule returning another integer type does not compile here.
template<typename Member>
void ReadKey(const QJsonObject &object,
             const char *key,
             Member &member,
             Member (*rule)(const QJsonValue &))
{
    Rules::withKey(object, key, [&](const QJsonValue &value) { member = rule(value); });
}

// Gives Rules::number the exact signature that ReadKey needs for qint32 fields.
qint32 Number(const QJsonValue &value)
{
    return Rules::number(value);
}

} // namespace

LoginHttpHelper::LoginHttpHelper(QObject *parent) : QObject(parent) {}

// The copy is what SendLogin() reads, on the first attempt and on the retry. A second call before
// the first reply arrives replaces it, so a retry would then send the newer data.
void LoginHttpHelper::Login(const LoginData &data)
{
    m_loginData = data;
    SendLogin();
}

void LoginHttpHelper::SendLogin()
{
    qInfo().noquote() << "Login"
                      << " account: " << m_loginData.account << " version: " << m_loginData.version
                      << " terminal: " << m_loginData.terminalType;
    // The terminal type travels as text, so 3 is sent as "3". The password goes into this body but
    // is left out of the log line above.
    const QJsonObject body{
        {QStringLiteral("phone"), m_loginData.account},
        {QStringLiteral("pwd"), m_loginData.password},
        {QStringLiteral("ver"), m_loginData.version},
        {QStringLiteral("ctype"), QString::number(m_loginData.terminalType)},
    };
    HttpReply *reply =
        GlobalNetworkManager::GetInstance()->post(LoginRequest(QStringLiteral("login"), body));
    OnFinished(reply, this, &LoginHttpHelper::slotLoginResponse);
}

void LoginHttpHelper::slotLoginResponse(HttpReply *reply)
{
    if (reply->hasError()) {
        const int code = Rules::failureCode(*reply);
        const QString text = Rules::failureText(*reply);
        qWarning().noquote() << "Login failed, error: " << code << " msg:" << text;
        // The permit is cleared before sending again, so the retry cannot loop: a first failure
        // resends silently, and a failure of that second request reaches the signal below.
        if (m_retryPermit) {
            m_retryPermit = false;
            SendLogin();
            return;
        }
        emit signal_loginNetworkError(code, text);
        return;
    }
    // The body can carry the login token, so it is logged through the mask and not as received.
    qInfo().noquote() << "Login response: " << HttpLogMask::maskJson(reply->resp());
    LoginResponse response;
    // The signal follows even when the body is not a JSON object; the response then still has its
    // initial values, and the listener has to judge it by its fields.
    ParseLoginResponse(reply->resp(), response);
    emit signal_loginResponse(response);
}

void LoginHttpHelper::LoginWithVerifyCode(const LoginVerifyData &data)
{
    // The code is a secret as long as it is valid: the log shows it masked.
    qInfo().noquote() << "Login"
                      << " account: " << data.account << " version: " << data.version
                      << " terminal: " << data.terminalType << " verify code: "
                      << "***";
    // Two different codes are sent: "verify_code" is computed from the account, while "code" is
    // the one the caller passed in.
    const QJsonObject body{
        {QStringLiteral("phone"), data.account},
        {QStringLiteral("ver"), data.version},
        {QStringLiteral("ctype"), QString::number(data.terminalType)},
        {QStringLiteral("verify_code"), VerifyHttpHelper::getVerifyCode(data.account)},
        {QStringLiteral("code"), data.code},
    };
    HttpReply *reply =
        GlobalNetworkManager::GetInstance()->post(LoginRequest(QStringLiteral("code_login"), body));
    OnFinished(reply, this, &LoginHttpHelper::slotVerifyCodeLoginResponse);
}

void LoginHttpHelper::slotVerifyCodeLoginResponse(HttpReply *reply)
{
    // Unlike the password login, a failure here is reported at once, without a second attempt.
    if (reply->hasError()) {
        const QString text = Rules::failureText(*reply);
        qWarning().noquote() << "slotVerifyCodeLoginResponse failed: " << text;
        emit signal_verifyCodeLoginNetError(Rules::failureCode(*reply), text);
        return;
    }
    qInfo().noquote() << "Verify Code Login Response:" << HttpLogMask::maskJson(reply->resp());
    VerifyCodeLoginResponse response;
    parseVerifyCodeResponse(reply->resp(), response);
    emit signal_verifyCodeLoginResponse(response);
}

// Fills the fields shared by both login replies. A body that is not a JSON object leaves the
// response untouched, and the caller gets no result telling it so.
void LoginHttpHelper::ParseLoginResponse(const QByteArray &body, LoginResponse &response)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return;
    const QJsonObject object = doc.object();
    Rules::readCode(object, response.code);
    ReadKey(object, "msg", response.msg, &Rules::text);
    // The uid is unsigned, so it is read by a lambda with a cast; ReadKey would need a rule that
    // returns quint32.
    Rules::withKey(object, "uid", [&response](const QJsonValue &value) {
        response.uid = quint32(Rules::number(value));
    });
    ReadKey(object, "phoneno", response.phoneno, &Rules::text);
    ReadKey(object, "token", response.token, &Rules::text);
    ReadKey(object, "photo_url", response.photo_url, &Rules::text);
    ReadKey(object, "nick_name", response.nick_name, &Rules::text);
    ReadKey(object, "biz_role", response.biz_role, &Number);
    ReadKey(object, "biz_type", response.biz_type, &Number);
    ReadKey(object, "monitor", response.monitor, &Number);
}

void LoginHttpHelper::parseVerifyCodeResponse(const QByteArray &body,
                                              VerifyCodeLoginResponse &response)
{
    // The shared fields come first from the common parser, then the body is parsed a second time
    // for "pwd", which only this reply type reads. For a body that is no object, object() is empty
    // and holds no such key.
    ParseLoginResponse(body, response);
    ReadKey(QJsonDocument::fromJson(body).object(), "pwd", response.pwd, &Rules::text);
}

} // namespace LS
