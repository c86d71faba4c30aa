#pragma once

#include "WebSocket/WebSocketDefine.h"

#include <QObject>
#include <QString>

namespace LS {

class WebSocketCourseDispatchAgent;
class WebSocketJob;

// Routes every push message by its id to the parts of the client that act on it.
class WebSocketJobDispatcher : public QObject
{
    Q_OBJECT
public:
    static WebSocketJobDispatcher *getInstance();

    WebSocketCourseDispatchAgent *courseAgent() const { return m_courseAgent; }

    void dispatch(WebSocketMsgId id, const QString &msgData);
    void dispatchMsgData(WebSocketMsgId id, const QString &msgData);
    // Routes a parsed job's id and text, then deletes the job.
    void dispatch(const WebSocketJob *job);

signals:
    void loginResponseNotify(QString msgData);
    void courseMsgNotify(int id, QString msgData);
    void fileSysNotify(int id, QString msgData);
    void forceLogoutNotify();
    void scoreNotify(LS::WebSocketMsgId id, QString msgData);

private:
    WebSocketJobDispatcher();

    WebSocketCourseDispatchAgent *m_courseAgent;
};

} // namespace LS
