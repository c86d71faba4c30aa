/*
 * Turns pushed course messages into signals for the parts of the client that show them. dispatch()
 * parses the text once and uses the message id, for some ids also a field inside, to choose
 * between upcoming courses, history and supervision. Ids it does not know are ignored.
 */
#include "WebSocketCourseDispatchAgent.h"

#include "Http/Global/JSONValueConverter.h"

#include <QJsonDocument>

namespace LS {

namespace {

// A missing level yields an empty object instead of failing, so fields read from the result fall
// back to their defaults.
QJsonObject courseInfo(const QJsonObject &object)
{
    return object.value(QStringLiteral("course"))
        .toObject()
        .value(QStringLiteral("course_info"))
        .toObject();
}

SupervisionCourseInfo toSupervisionCourse(const QJsonObject &object)
{
    SupervisionCourseInfo info;
    JSONValueConverter<SupervisionCourseInfo> converter;
    // A member the converter rejects leaves its default, as missing ones do.
    converter.Convert(QJsonDocument(object).toJson(), &info);
    return info;
}

} // namespace

WebSocketCourseDispatchAgent::WebSocketCourseDispatchAgent(QObject *parent) : QObject(parent)
{
    // Registration lets queued connections carry this type as a signal argument.
    qRegisterMetaType<LS::SupervisionCourseInfo>();
}

void WebSocketCourseDispatchAgent::dispatch(WebSocketMsgId id, const QString &msgData)
{
    // Text that is not a JSON object gives an empty one; the signal is still chosen by id.
    const QJsonObject object = QJsonDocument::fromJson(msgData.toUtf8()).object();
    switch (id) {
    case WS_MsgID_CourseAdded_Noti:
    case WS_MsgID_CourseOver_Noti:
    case WS_MsgID_CourseMatesChanged_Noti:
        emit futureCourseNotify(id, object);
        return;
    case WS_MsgID_CourseUpdated_Noti:
        // Only 1 means history; 0 or a missing flag goes to the upcoming courses.
        if (courseInfo(object).value(QStringLiteral("flag")).toInt() == 1)
            emit historyCourseUpdateNotify(id, object);
        else
            emit futureCourseNotify(id, object);
        return;
    case WS_MsgID_CourseDeleted_Noti:
        // A deletion has its flag at the top level, not inside the course info as an update does.
        if (object.value(QStringLiteral("course_flag")).toInt() == 1)
            emit historyCourseDeleteNotify(id, object);
        else
            emit futureCourseNotify(id, object);
        return;
    case WS_MsgID_CourseWillStart_Noti:
    case WS_MsgID_CourseStarted_Noti:
        // Trial courses do not show in the schedule.
        if (courseInfo(object).value(QStringLiteral("class_type")).toInt() != 1)
            emit futureCourseNotify(id, object);
        return;
    case WS_MsgID_HistoryListUpdated_Noti:
        // Carries no data, so receivers cannot tell from it what changed.
        emit historyListUpdatedNotify();
        return;
    case WS_MsgID_SupervisionCourseStarted_Noti:
        // The converter gets the whole message, not the nested course info.
        emit supervisionCourseAddedNotify(toSupervisionCourse(object));
        return;
    case WS_MsgID_SupervisionCourseFinished_Noti:
        emit supervisionCourseRemovedNotify(toSupervisionCourse(object));
        return;
    default:
        return;
    }
}

} // namespace LS
