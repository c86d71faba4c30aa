#include "ScheduleViewManager.h"

#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace LS {

ScheduleViewManager::ScheduleViewManager(QObject *parent) : QObject(parent)
{
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::loginResponseNotify,
            this, &ScheduleViewManager::onloginNotify);
}

bool ScheduleViewManager::isResumedLogin(const QString &msgData)
{
    const QJsonObject object = QJsonDocument::fromJson(msgData.toUtf8()).object();
    return object.contains(QStringLiteral("start_seq")) &&
           object.value(QStringLiteral("start_seq")).toInt(-1) == 0 &&
           object.value(QStringLiteral("reconnect")).toInt() == 1;
}

void ScheduleViewManager::onloginNotify(QString msgData)
{
    // The schedule views refresh themselves here once they exist.
    if (!isResumedLogin(msgData))
        return;
}

} // namespace LS
