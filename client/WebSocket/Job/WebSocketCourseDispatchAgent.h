#pragma once

#include "WebSocket/WebSocketDefine.h"

#include "Http/Course/SupervisionCourseInfo.h"

#include <QJsonObject>
#include <QObject>

namespace LS {

// Routes course push messages to the schedule, the history and the supervision list.
class WebSocketCourseDispatchAgent : public QObject
{
    Q_OBJECT
public:
    explicit WebSocketCourseDispatchAgent(QObject *parent = nullptr);

    void dispatch(WebSocketMsgId id, const QString &msgData);

signals:
    void futureCourseNotify(int id, QJsonObject obj);
    void historyCourseUpdateNotify(int id, QJsonObject obj);
    void historyCourseDeleteNotify(int id, QJsonObject obj);
    void historyListUpdatedNotify();
    void supervisionCourseAddedNotify(LS::SupervisionCourseInfo info);
    void supervisionCourseRemovedNotify(LS::SupervisionCourseInfo info);
};

} // namespace LS
