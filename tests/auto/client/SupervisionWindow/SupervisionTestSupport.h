/*
 * Makes numbered classes, answers the supervision routes with them and puts matching participants
 * in their rooms. A test hands the same records to SupervisionScript and to Teachers, so the
 * listed host and room numbers agree with the people who stream. The script's state is written by
 * the test and read on the service's thread, under one mutex. Handlers read it afresh for each
 * request, so a change made after install() shows in the next answer.
 */
#pragma once

// What the supervision tests share: running classes as the service lists them, the
// scripted supervision routes of the local service and scripted teachers in their rooms.

#include "Http/Course/SupervisionCourseInfo.h"

#include "LocalService.h"
#include "ZontraTestControl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <deque>
#include <memory>

namespace LS {
namespace Test {

// A running class; its teacher and room follow from the number.
inline SupervisionCourseInfo runningClass(int n, int subject = 1, const QString &name = QString())
{
    // For n = 7 this gives host 20007, room 60007, course "3000007" and, without a name, 老师7. The
    // start time is the same for all classes.
    SupervisionCourseInfo info;
    info.host_uid = 20000 + quint32(n);
    info.room_id = 60000 + n;
    info.course_id = QString::number(3000000 + n);
    info.nick_name = name.isEmpty() ? QStringLiteral("老师%1").arg(n) : name;
    info.subject = subject;
    info.course_time = 1700000000;
    return info;
}

// The host number and the time are widened to qint64 because QJsonValue has no constructor for
// unsigned integers; the course id stays a string.
inline QJsonObject toJson(const SupervisionCourseInfo &info)
{
    return QJsonObject{{QStringLiteral("host_uid"), qint64(info.host_uid)},
                       {QStringLiteral("room_id"), info.room_id},
                       {QStringLiteral("course_id"), info.course_id},
                       {QStringLiteral("nick_name"), info.nick_name},
                       {QStringLiteral("subject"), info.subject},
                       {QStringLiteral("course_time"), qint64(info.course_time)}};
}

// The answers of the supervision routes while a test scripts them; the routes run on
// the service's thread.
class SupervisionScript
{
public:
    // Back to an empty class list and success on all routes; the installed handlers stay in place.
    void reset()
    {
        QMutexLocker locker(&m_mutex);
        m_classes.clear();
        m_classesCode = 0;
        m_monitorCode = 0;
        m_subjectsCode = 0;
    }
    void setClasses(const QList<SupervisionCourseInfo> &classes)
    {
        QMutexLocker locker(&m_mutex);
        m_classes = classes;
    }
    // Zero means success; any other value makes that route answer as refused, independently of the
    // other two.
    void setCodes(int classes, int monitor, int subjects)
    {
        QMutexLocker locker(&m_mutex);
        m_classesCode = classes;
        m_monitorCode = monitor;
        m_subjectsCode = subjects;
    }

    // `self` must own this very object: the handlers use it instead of `this`, and their copies
    // keep the script alive as long as the service holds them.
    void install(LocalService &service, const std::shared_ptr<SupervisionScript> &self)
    {
        const QString get = QStringLiteral("GET");
        const QString course = QStringLiteral("/api/v1/course/");
        service.addHandler(get, course + QStringLiteral("get_rtclass"),
                           [self](const RecordedRequest &) { return self->classesReply(); });
        service.addHandler(get, course + QStringLiteral("get_monitor_addr"),
                           [self](const RecordedRequest &) { return self->monitorReply(); });
        service.addHandler(get, course + QStringLiteral("get_subject"),
                           [self](const RecordedRequest &) { return self->subjectsReply(); });
    }

private:
    // Adds the result to the payload, which stays in the body even on refusal: code 0 gives an
    // empty message, code 5 gives "refused".
    static ScriptedReply answer(int code, QJsonObject object)
    {
        object.insert(QStringLiteral("code"), code);
        object.insert(QStringLiteral("msg"), code ? QStringLiteral("refused") : QString());
        return ScriptedReply::json(QJsonDocument(object).toJson());
    }
    ScriptedReply classesReply()
    {
        QMutexLocker locker(&m_mutex);
        QJsonArray infos;
        for (const SupervisionCourseInfo &info : qAsConst(m_classes))
            infos.append(toJson(info));
        return answer(m_classesCode, {{QStringLiteral("infos"), infos}});
    }
    ScriptedReply monitorReply()
    {
        QMutexLocker locker(&m_mutex);
        return answer(m_monitorCode,
                      {{QStringLiteral("service_addr"), QStringLiteral("127.0.0.1:9700")}});
    }
    ScriptedReply subjectsReply()
    {
        QMutexLocker locker(&m_mutex);
        QJsonArray infos;
        // Ids start at 1, so the default subject of runningClass() is 数学. The loop's bound has to
        // follow the length of this list.
        const char *names[] = {"数学", "语文", "英语"};
        for (int i = 0; i < 3; ++i) {
            infos.append(
                QJsonObject{{QStringLiteral("subject_id"), i + 1},
                            {QStringLiteral("subject_name"), QString::fromUtf8(names[i])}});
        }
        return answer(m_subjectsCode, {{QStringLiteral("infos"), infos}});
    }

    // Not recursive: a method holding it must not call another one that locks, which is why
    // answer() takes the code as an argument and does no locking.
    QMutex m_mutex;
    QList<SupervisionCourseInfo> m_classes;
    int m_classesCode = 0;
    int m_monitorCode = 0;
    int m_subjectsCode = 0;
};

// The teachers of running classes, each in its class's room, so that the peeker
// streams their pictures with that room.
class Teachers
{
public:
    ~Teachers() { clear(); }
    void add(const SupervisionCourseInfo &info)
    {
        m_people.emplace_back(new Zontra::Test::Participant(uint32_t(info.room_id), info.host_uid,
                                                            9, info.nick_name.toStdString()));
    }
    void add(const QList<SupervisionCourseInfo> &classes)
    {
        for (const SupervisionCourseInfo &info : classes)
            add(info);
    }
    // Those who leave stay in the list, so their objects live until clear(); an unknown uid
    // changes nothing.
    void leave(quint32 uid)
    {
        for (auto &person : m_people) {
            if (person->uid() == uid)
                person->leave();
        }
    }
    // The participants are destroyed before the rooms are reset, so none of them outlives the
    // reset. Calling this before the destructor does is fine, as the list is then empty.
    void clear()
    {
        m_people.clear();
        Zontra::Test::resetRooms();
    }

private:
    std::deque<std::unique_ptr<Zontra::Test::Participant>> m_people;
};

} // namespace Test
} // namespace LS
