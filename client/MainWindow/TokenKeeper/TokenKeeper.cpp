#include "TokenKeeper.h"

#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpErrorHandler.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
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
    connect(reply, &HttpReply::finished, reply, [self, reply] {
        if (self)
            self->slotTokenKeepAlive(reply);
        reply->deleteLater();
    });
}

void TokenKeeper::slotTokenKeepAlive(HttpReply *reply)
{
    if (!UserConfig::Get())
        return;
    if (reply->hasError()) {
        qInfo() << "TokenKeepAlive Error Code :" << reply->error();
        return;
    }
    // The body carries the new token; only whether one came is logged.
    const QJsonObject answer = QJsonDocument::fromJson(reply->resp()).object();
    qInfo() << "slotTokenKeepAlive: code" << answer.value(QStringLiteral("code")).toVariant()
            << "token" << (answer.contains(QStringLiteral("token")) ? "renewed" : "kept");
    if (!answer.contains(QStringLiteral("code")))
        return;
    const int code = answer.value(QStringLiteral("code")).toInt(-1);
    if (code != 0) {
        HttpErrorHandler::handleError(code, nullptr, QString());
        return;
    }
    if (!answer.contains(QStringLiteral("token")))
        return;
    const QString token = answer.value(QStringLiteral("token")).toString();
    UserConfig::Get()->SetToken(token);
    GlobalWebSocketManager::getInstance()->setReliableToken(token);
}

void TokenKeeper::slotNetWorkStateChanged(int code)
{
    if (!UserConfig::Get())
        return;
    m_timer->setInterval(code <= 0 ? kIntervalMs : kNetworkDownIntervalMs);
    m_timer->start();
}

} // namespace LS
