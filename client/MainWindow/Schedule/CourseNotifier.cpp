/*
 * Keeps the newest future-course notice per id, for ids 111 to 117 inclusive; a later notice
 * replaces the earlier one, and latestObject gives an empty object for an id not yet received.
 */
#include "CourseNotifier.h"

#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

namespace LS {

CourseNotifier::CourseNotifier(QObject *parent) : QObject(parent)
{
    connect(WebSocketJobDispatcher::getInstance()->courseAgent(),
            &WebSocketCourseDispatchAgent::futureCourseNotify, this,
            &CourseNotifier::parseMsgObject);
}

void CourseNotifier::parseMsgObject(int id, const QJsonObject &obj)
{
    if (id < 111 || id > 117)
        return;
    m_latest.insert(id, obj);
}

} // namespace LS
