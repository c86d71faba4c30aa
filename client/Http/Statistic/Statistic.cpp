/*
 * Turns one usage event into a compact JSON body, posts it through the shared network manager and
 * logs the outcome when the reply finishes. Nothing is queued, retried or reported to the caller,
 * so an event posted while no user config exists is dropped after a log line. Room and course come
 * from the open classroom when there is one and from the event otherwise.
 */
#include "Statistic.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/DomainConfig.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/ServiceReplyRules.h"
#include "UserConfig.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace LS {

Statistic *Statistic::GetInstance()
{
    // Built on the first call and destroyed at program exit, so callers must not delete the
    // returned pointer.
    static Statistic instance;
    return &instance;
}

void Statistic::PostEvent(const EventData &event)
{
    if (!UserConfig::Get()) {
        qCritical() << "Statistic::PostEvent user config is null";
        return;
    }

    // With room 7 in the event and a class open in room 42, 42 is posted; with no class open, 7
    // is.
    quint32 roomId = event.RoomID;
    QString courseId = event.CourseID;
    if (const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom()) {
        const CourseInfo course = classroom->GetCourseInfo();
        roomId = course.room_id;
        courseId = course.course_id;
    }

    // The service reads the numbers as signed 32-bit values.
    const QJsonObject body{
        {QStringLiteral("EventID"), qint32(event.EventID)},
        {QStringLiteral("UID"), qint32(event.UID)},
        {QStringLiteral("RoomID"), qint32(roomId)},
        {QStringLiteral("ClassID"), qint32(event.ClassID)},
        {QStringLiteral("CourseID"), courseId},
        {QStringLiteral("Result"), event.Result},
        {QStringLiteral("Param1"), event.Param1},
        {QStringLiteral("Param2"), event.Param2},
        {QStringLiteral("Param3"), event.Param3},
        {QStringLiteral("ExtraData"), event.ExtraData},
    };
    HttpRequest request;
    request.setUrl(QUrl(DomainConfig::GetInstance()->GetStatisticServiceInterface()).toString());
    request.setJsonRequestHeader();
    request.setData(QJsonDocument(body).toJson(QJsonDocument::Compact));

    HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
    // Copied because event is the caller's reference and may be gone when the reply finishes.
    const quint32 eventId = event.EventID;
    connect(reply, &HttpReply::finished, reply, [reply, eventId] {
        if (reply->hasError()) {
            qWarning().noquote() << "Statistic::PostEvent failed, event id: " << eventId
                                 << " code:" << ServiceReplyRules::failureCode(*reply)
                                 << " msg:" << ServiceReplyRules::failureText(*reply);
        } else {
            qInfo().noquote() << "Statistic::PostEvent succeed, event id:" << eventId;
        }
        // Deferred because the reply is still emitting finished here.
        reply->deleteLater();
    });
}

} // namespace LS
