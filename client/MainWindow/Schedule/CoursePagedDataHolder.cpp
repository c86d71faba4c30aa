/*
 * Connects the course dispatch agent's three history notices, for an updated course, a deleted
 * course and a changed list, to slots of this object. Qt drops the connections when the object is
 * destroyed.
 */
#include "CoursePagedDataHolder.h"

#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

namespace LS {

CoursePagedDataHolder::CoursePagedDataHolder(QObject *parent) : QObject(parent)
{
    const WebSocketCourseDispatchAgent *agent =
        WebSocketJobDispatcher::getInstance()->courseAgent();
    connect(agent, &WebSocketCourseDispatchAgent::historyCourseUpdateNotify, this,
            &CoursePagedDataHolder::slotCourseUpdated);
    connect(agent, &WebSocketCourseDispatchAgent::historyCourseDeleteNotify, this,
            &CoursePagedDataHolder::slotCourseDeleted);
    connect(agent, &WebSocketCourseDispatchAgent::historyListUpdatedNotify, this,
            &CoursePagedDataHolder::slotListUpdated);
}

// The history pages and their reload arrive with the schedule's data layer.
void CoursePagedDataHolder::slotCourseUpdated(int, const QJsonObject &) {}

// A deletion is treated as a change of the whole list, so the id and the JSON object are ignored.
void CoursePagedDataHolder::slotCourseDeleted(int, const QJsonObject &)
{
    slotListUpdated();
}

void CoursePagedDataHolder::slotListUpdated() {}

} // namespace LS
