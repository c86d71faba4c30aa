/*
 * Turns course pushes from the web socket into typed signals about known courses. Pushes are held
 * back by id while the schedule is not ready, then replayed by onScheduleViewReady; after that
 * they are handled on arrival. m_courses finds the course object for a push, and the holder fills
 * it through addNotifiedCourse. For most changes the notifier's own signal goes first, so that the
 * holder's data is current when the object's signal reaches its cards.
 */
#include "CourseNotifier.h"

#include "Http/Course/CourseHttpHelper.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include <QDebug>

namespace LS {

namespace {

// Must list the same ids as the switch in notify: an id missing here is dropped before it can be
// cached or handled.
bool isHandled(int id)
{
    switch (id) {
    case WS_MsgID_CourseAdded_Noti:
    case WS_MsgID_CourseUpdated_Noti:
    case WS_MsgID_CourseDeleted_Noti:
    case WS_MsgID_CourseWillStart_Noti:
    case WS_MsgID_CourseStarted_Noti:
    case WS_MsgID_CourseOver_Noti:
    case WS_MsgID_CourseMatesChanged_Noti:
        return true;
    default:
        return false;
    }
}

} // namespace

CourseNotifier::CourseNotifier(QObject *parent) : QObject(parent)
{
    connect(WebSocketJobDispatcher::getInstance()->courseAgent(),
            &WebSocketCourseDispatchAgent::futureCourseNotify, this,
            &CourseNotifier::parseMsgObject);
}

void CourseNotifier::addNotifiedCourse(QSharedPointer<CourseInfoObject> obj)
{
    if (obj)
        m_courses.insert(obj->info().course_id, obj);
}

void CourseNotifier::clear()
{
    m_courses.clear();
}

void CourseNotifier::onScheduleViewReady()
{
    if (!m_waiting)
        return;
    // Cleared before the replay, so a push arriving while the cache is worked off is handled
    // directly and not put into a cache that nobody would replay.
    m_waiting = false;
    notifyAllCache();
}

void CourseNotifier::parseMsgObject(int id, const QJsonObject &obj)
{
    if (!isHandled(id))
        return;
    if (m_waiting)
        m_cache[id].append(obj);
    else
        notify(id, obj);
}

void CourseNotifier::forget(const QSharedPointer<CourseInfoObject> &obj)
{
    // A receiver of the signals may already have put a newer object in its place.
    const auto it = m_courses.find(obj->info().course_id);
    // Comparing the object as well as the id keeps a newer course with the same id registered.
    if (it != m_courses.end() && it.value() == obj)
        m_courses.erase(it);
}

void CourseNotifier::notifyAllCache()
{
    // Ascending id, and within one id in the order received, so that a later
    // update of a course wins over an earlier one.
    const QMap<int, QList<QJsonObject>> cache = std::move(m_cache);
    // A moved-from container is valid but its content is unspecified, so it is emptied explicitly.
    // The loop runs on the local copy and is not disturbed by changes to m_cache.
    m_cache.clear();
    for (auto it = cache.constBegin(); it != cache.constEnd(); ++it) {
        for (const QJsonObject &obj : it.value())
            notify(it.key(), obj);
    }
}

void CourseNotifier::parseCourseInfo(const QJsonObject &obj, CourseInfo &info)
{
    const QJsonValue course = obj.value(QLatin1String("course"));
    // Without a course object in the push, info keeps its default values.
    if (course.isObject())
        CourseHttpHelper::parseCourseInfoInterface(course.toObject(), info);
}

void CourseNotifier::parseMateInfo(const QJsonObject &obj, MateInfo &mate)
{
    const QJsonValue value = obj.value(QLatin1String("mate_info"));
    if (value.isObject())
        CourseHttpHelper::parseCourseMateInfo(value.toObject(), mate);
}

QString CourseNotifier::parseCourseId(const QJsonObject &obj)
{
    const QJsonValue value = obj.value(QLatin1String("courseid"));
    // A courseid that is not a string, such as a plain number, yields a null string.
    return value.isString() ? value.toString() : QString();
}

void CourseNotifier::notify(int id, const QJsonObject &obj)
{
    switch (id) {
    case WS_MsgID_CourseAdded_Noti: {
        CourseInfo info;
        parseCourseInfo(obj, info);
        notifyCourseAdded(info);
        return;
    }
    case WS_MsgID_CourseUpdated_Noti: {
        CourseInfo info;
        parseCourseInfo(obj, info);
        notifyCourseUpdated(info);
        return;
    }
    case WS_MsgID_CourseDeleted_Noti:
        notifyCourseDeleted(parseCourseId(obj));
        return;
    case WS_MsgID_CourseWillStart_Noti:
        notifyCourseAlmostStart(parseCourseId(obj));
        return;
    case WS_MsgID_CourseStarted_Noti:
        notifyCourseAlreadyStart(parseCourseId(obj));
        return;
    case WS_MsgID_CourseOver_Noti:
        notifyCourseOver(parseCourseId(obj));
        return;
    case WS_MsgID_CourseMatesChanged_Noti: {
        MateInfo mate;
        parseMateInfo(obj, mate);
        notifyMateUrlUpdate(parseCourseId(obj), mate);
        return;
    }
    default:
        return;
    }
}

void CourseNotifier::notifyCourseAdded(const CourseInfo &info)
{
    // A course without an id could never be entered, changed or removed again.
    if (info.course_id.isEmpty()) {
        qWarning() << "course push without a course id ignored";
        return;
    }
    // A push held back during loading may announce a course that the reply already contained; it
    // is ignored here.
    if (m_courses.contains(info.course_id))
        return;
    // The holder creates the object and registers it through addNotifiedCourse.
    emit courseAdded(info);
}

void CourseNotifier::notifyCourseUpdated(const CourseInfo &info)
{
    const QSharedPointer<CourseInfoObject> obj = m_courses.value(info.course_id);
    if (!obj)
        return;
    // The course's day and place in the list derive from its time, so a changed time needs the
    // object replaced. With an equal time the object is updated in place.
    if (obj->info().course_time != info.course_time) {
        emit courseTimeUpdated(obj, info);
        return;
    }
    // The holder writes info into the object in its slot for this signal, so updated() must come
    // second or its receivers would read the old data.
    emit courseUpdated(obj, info);
    emit obj->updated();
}

void CourseNotifier::notifyCourseDeleted(const QString &courseId)
{
    // The local strong reference keeps the object alive after the holder has dropped it from the
    // map, so its own signal can still be emitted.
    const QSharedPointer<CourseInfoObject> obj = m_courses.value(courseId);
    if (!obj)
        return;
    emit courseDeleted(obj);
    emit obj->deleted();
    forget(obj);
}

void CourseNotifier::notifyCourseAlmostStart(const QString &courseId)
{
    const QSharedPointer<CourseInfoObject> obj = m_courses.value(courseId);
    if (!obj)
        return;
    // The flag is set before the signal, so receivers that read the status see the new one.
    obj->setFlag(CourseStatusAlmostStart);
    emit obj->almostStart();
}

void CourseNotifier::notifyCourseAlreadyStart(const QString &courseId)
{
    const QSharedPointer<CourseInfoObject> obj = m_courses.value(courseId);
    if (!obj)
        return;
    obj->setFlag(CourseStatusStarted);
    emit obj->alreadyStart();
}

void CourseNotifier::notifyCourseOver(const QString &courseId)
{
    const QSharedPointer<CourseInfoObject> obj = m_courses.value(courseId);
    if (!obj)
        return;
    obj->setFlag(CourseStatusOver);
    // The holder takes the course out of the schedule first, then the object tells its own
    // receivers, and last the id is released.
    emit courseOver(obj);
    emit obj->over();
    forget(obj);
}

void CourseNotifier::notifyMateUrlUpdate(const QString &courseId, const MateInfo &mate)
{
    const QSharedPointer<CourseInfoObject> obj = m_courses.value(courseId);
    // The new mate data reaches the object in the holder's slot; nothing is stored here.
    if (obj)
        emit courseMateUpdated(obj, mate);
}

} // namespace LS
