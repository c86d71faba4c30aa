/*
 * Posts the user id to the keepalive service on a timer and stores a renewed token when the answer
 * brings one. slotTimeout sends the request and slotTokenKeepAlive examines the answer step by
 * step, leaving the current token in place whenever a check fails. Changes of network state
 * restart the timer with a matching interval. Without a user nothing is sent or stored.
 */
#include "TokenKeeper.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpErrorHandler.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/ServiceReplyRules.h"
#include "UserConfig.h"
#include "WebSocket/GlobalWebSocketManager.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace LS {

TokenKeeper::TokenKeeper(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TokenKeeper::slotTimeout);
    connect(GlobalNetworkManager::GetInstance(), &GlobalNetworkManager::netWorkStateChanged, this,
            [this](GlobalNetworkManager::HttpState state) { slotNetWorkStateChanged(state); });
}

TokenKeeper::~TokenKeeper()
{
    m_timer->stop();
}

void TokenKeeper::start()
{
    m_timer->start();
}

void TokenKeeper::stop()
{
    m_timer->stop();
}

void TokenKeeper::slotTimeout()
{
    UserConfig *user = UserConfig::Get();
    if (!user)
        return;
    HttpRequest request;
    request.setUrl(
        QUrl(DomainConfig::GetInstance()->GetUserServiceInterface() + QStringLiteral("keepalive"))
            .toString());
    request.setJsonRequestHeader();
    request.setData(
        QJsonDocument(QJsonObject{{QStringLiteral("uid"), double(user->GetUid())}}).toJson());
    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // The reply outlives a keeper destroyed at logout; it is released either way.
    QPointer<TokenKeeper> self(this);
    // The reply is its own context object, so this runs even after the keeper is gone; with the
    // keeper as context the connection would vanish and deleteLater would not be reached.
    connect(reply, &HttpReply::finished, reply, [self, reply] {
        if (self)
            self->slotTokenKeepAlive(reply);
        reply->deleteLater();
    });
}

void TokenKeeper::slotTokenKeepAlive(HttpReply *reply)
{
    // The user may have gone while the request was under way.
    if (!UserConfig::Get())
        return;
    if (reply->hasError()) {
        qInfo() << "TokenKeepAlive Error Code :" << reply->error();
        return;
    }
    // The body carries the new token; only whether one came is logged.
    const QJsonObject answer = QJsonDocument::fromJson(reply->resp()).object();
    const QJsonValue tokenValue = answer.value(QStringLiteral("token"));
    qInfo() << "slotTokenKeepAlive: code" << answer.value(QStringLiteral("code")).toVariant()
            << "token" << (tokenValue.isUndefined() ? "kept" : "renewed");
    // A body that is not a JSON object reads as an empty one and ends here too.
    if (!answer.contains(QStringLiteral("code")))
        return;
    // Starts at -1 so that a code left unset counts as a failure, not as success.
    qint32 code = -1;
    ServiceReplyRules::readCode(answer, code);
    if (code != 0) {
        HttpErrorHandler::handleError(code, nullptr, QString());
        return;
    }
    if (tokenValue.isUndefined())
        return;
    // Storing a blank token would fail every later request of the session.
    const QString token = ServiceReplyRules::text(tokenValue);
    if (token.isEmpty()) {
        qWarning() << "slotTokenKeepAlive: the answer's token is not usable, the current one "
                      "is kept";
        return;
    }
    // The socket manager is given the token as well, so both hold the same one.
    UserConfig::Get()->SetToken(token);
    GlobalWebSocketManager::getInstance()->setReliableToken(token);
}

// A code of 0 or less selects the normal interval, a positive one the network-down interval. The
// countdown begins anew with each change.
void TokenKeeper::slotNetWorkStateChanged(int code)
{
    if (!UserConfig::Get())
        return;
    m_timer->setInterval(code <= 0 ? kIntervalMs : kNetworkDownIntervalMs);
    m_timer->start();
}

} // namespace LS
