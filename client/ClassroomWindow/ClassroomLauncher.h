#pragma once

#include "Http/Course/CourseInfo.h"
#include "Http/Room/RoomServiceRecords.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

class CourseHttpHelper;
class QtHttpRoomService;
struct FetchCourseInfoResponse;
struct GetCourseReplayPublicUrlResponse;

// Turns the wish to enter a class, or to watch a replay, into an open classroom
// window. Refusals come as signals that carry a ready user text.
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
    static void enterReplayRoom(const CourseInfo &course, const QString &url);
    // The course of the last class or replay asked for, whatever became of it.
    CourseInfo lastRequested() const { return m_lastRequested; }
    bool isBusy() const { return !m_pending.course_id.isEmpty(); }

signals:
    void checkNameRejected(LS::CourseInfo info);
    void enterRoomRejected(QString detail);
    void fetchCourseInfoNetError();
    void enterReplayRejected(QString detail);

private slots:
    void onEnterRoomReply(QSharedPointer<LS::ConnectRoomResponse> response, LS::CourseMode mode);
    void onEnterRoomNetError();
    void onFetchCourseInfoReply(QSharedPointer<LS::FetchCourseInfoResponse> response);
    void onGetReplayUrlReply(QSharedPointer<LS::GetCourseReplayPublicUrlResponse> &response);
    void onGetReplayUrlNetError();

private:
    static bool raiseOpenClassroom(const QString &courseId);
    static void closeOpenClassroom();
    void clearPending() { m_pending = CourseInfo(); }

    CourseHttpHelper *m_courseHelper = nullptr;
    QtHttpRoomService *m_roomService = nullptr;
    bool m_nameChecking = false;
    CourseInfo m_pending;
    CourseInfo m_lastRequested;
};

} // namespace LS
