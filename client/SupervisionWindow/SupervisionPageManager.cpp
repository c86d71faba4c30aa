#include "SupervisionPageManager.h"

#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include <algorithm>

namespace LS {

SupervisionPageManager::SupervisionPageManager(QObject *parent) : QObject(parent)
{
    const WebSocketCourseDispatchAgent *agent =
        WebSocketJobDispatcher::getInstance()->courseAgent();
    connect(agent, &WebSocketCourseDispatchAgent::supervisionCourseAddedNotify, this,
            &SupervisionPageManager::onCourseStarted);
    connect(agent, &WebSocketCourseDispatchAgent::supervisionCourseRemovedNotify, this,
            &SupervisionPageManager::onCourseFinished);
}

void SupervisionPageManager::onCourseStarted(const SupervisionCourseInfo &info)
{
    onCourseFinished(info);
    m_courses.append(info);
}

void SupervisionPageManager::onCourseFinished(const SupervisionCourseInfo &info)
{
    m_courses.erase(std::remove_if(m_courses.begin(), m_courses.end(),
                                   [&info](const SupervisionCourseInfo &course) {
                                       return course.room_id == info.room_id;
                                   }),
                    m_courses.end());
}

} // namespace LS
