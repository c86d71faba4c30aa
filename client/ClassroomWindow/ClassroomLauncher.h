#pragma once

#include "Http/Course/CourseInfo.h"

#include <QObject>
#include <QString>

namespace LS {

// Turns the wish to enter a class, or to watch a replay, into an open classroom
// window. Refusals come as signals that carry a ready user text.
//
// For now the classroom window cannot be opened: a launch that passes its
// checks ends with a refusal.
class ClassroomLauncher : public QObject
{
    Q_OBJECT
public:
    enum LaunchResult {
        Started = 0,
        AlreadyOpen = 1,
        Busy = 2,
        NameRejected = 3,
        NotLoggedIn = 4,
    };

    explicit ClassroomLauncher(QObject *parent = nullptr);

    int launch(const QString &courseId);
    int launch(const CourseInfo &course);
    int launchReplay(const CourseInfo &course);
    void setNameCheckingEnabled();
    bool nameCheckingEnabled() const { return m_nameChecking; }
    bool checkName() const;
    static bool currentClassroomIsOwn();
    // The course of the last class or replay asked for, whatever became of it.
    CourseInfo lastRequested() const { return m_lastRequested; }

signals:
    void checkNameRejected(LS::CourseInfo info);
    void enterRoomRejected(QString detail);
    void fetchCourseInfoNetError();
    void enterReplayRejected(QString detail);

private:
    bool isBusy() const { return !m_pending.course_id.isEmpty(); }
    static bool raiseOpenClassroom(const QString &courseId);

    bool m_nameChecking = false;
    CourseInfo m_pending;
    CourseInfo m_lastRequested;
};

} // namespace LS
