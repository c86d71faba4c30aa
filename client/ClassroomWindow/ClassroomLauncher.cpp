/*
 * Opens a classroom window through a chain of asynchronous requests, one at a time. A launch by id
 * fetches the course and goes on to the launch by course, which asks for the room and opens the
 * window on the reply; a replay asks for a public link instead. m_pending carries the course from
 * request to reply, and its non-empty course_id is also the busy mark. The reply slots clear it
 * before they emit or go on, so a listener can launch again at once.
 */
#include "ClassroomLauncher.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"
#include "Http/Room/QtHttpRoomService.h"
#include "MainWindow/NickNameValidator.h"
#include "UserConfig.h"

#include "Base/LocaleText.h"

namespace LS {
namespace {

constexpr int kReplayUrlExpireSec = 3600;

} // namespace

ClassroomLauncher::ClassroomLauncher(QObject *parent)
    : QObject(parent)
    , m_courseHelper(new CourseHttpHelper(this))
    , m_roomService(new QtHttpRoomService(this))
{
    connect(m_courseHelper, &CourseHttpHelper::fetchCourseInfoReply, this,
            &ClassroomLauncher::onFetchCourseInfoReply);
    connect(m_courseHelper, &CourseHttpHelper::fetchCourseInfoNetError, this, [this] {
        clearPending();
        emit fetchCourseInfoNetError();
    });
    connect(m_courseHelper, &CourseHttpHelper::getCourseReplayPublicUrlReply, this,
            &ClassroomLauncher::onGetReplayUrlReply);
    connect(m_courseHelper, &CourseHttpHelper::getCourseReplayPublicUrlNetError, this,
            &ClassroomLauncher::onGetReplayUrlNetError);
    connect(m_roomService, &QtHttpRoomService::signal_connectRoomResponse, this,
            &ClassroomLauncher::onEnterRoomReply);
    connect(m_roomService, &QtHttpRoomService::signal_connectRoomNetError, this,
            &ClassroomLauncher::onEnterRoomNetError);
}

void ClassroomLauncher::setNameCheckingEnabled()
{
    m_nameChecking = true;
}

// With no user logged in the name passes; launch() has already answered NotLoggedIn by then.
bool ClassroomLauncher::checkName() const
{
    const UserConfig *user = UserConfig::Get();
    return !user || NickNameValidator::validateName(user->GetNickName(), false);
}

bool ClassroomLauncher::currentClassroomIsOwn()
{
    const UserConfig *user = UserConfig::Get();
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    return user && classroom && classroom->GetCourseInfo().host_uid == user->GetUid();
}

// Works on a copy, so the link replaces recordurl for this window only. No room is requested for a
// replay, hence the empty string.
void ClassroomLauncher::enterReplayRoom(const CourseInfo &course, const QString &url)
{
    CourseInfo replay = course;
    replay.recordurl = url;
    ClassroomWindow::EnterRoom(replay, QString(), true);
}

bool ClassroomLauncher::raiseOpenClassroom(const QString &courseId)
{
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom || classroom->GetCourseInfo().course_id != courseId)
        return false;
    classroom->show();
    classroom->activateWindow();
    return true;
}

// The window leaves its room and announces the close at once; the object goes later.
void ClassroomLauncher::closeOpenClassroom()
{
    if (ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom())
        classroom->close();
}

int ClassroomLauncher::launch(const QString &courseId)
{
    if (isBusy())
        return Busy;
    if (raiseOpenClassroom(courseId))
        return AlreadyOpen;
    closeOpenClassroom();
    // Only the id is known so far, which is enough for isBusy() as long as it is not empty.
    m_pending.course_id = courseId;
    FetchCourseInfoRequest request;
    request.course_id = courseId;
    m_courseHelper->fetchCourseInfo(request);
    return Started;
}

void ClassroomLauncher::onFetchCourseInfoReply(QSharedPointer<FetchCourseInfoResponse> response)
{
    // Idle first, so that the room request can go out at once.
    clearPending();
    // A refusal by the server is reported by the same signal as a network error.
    if (!response || response->code != 0) {
        emit fetchCourseInfoNetError();
        return;
    }
    launch(response->info);
}

int ClassroomLauncher::launch(const CourseInfo &course)
{
    // Recorded before any check, so lastRequested() also names a course that was refused.
    m_lastRequested = course;
    if (isBusy())
        return Busy;
    if (raiseOpenClassroom(course.course_id))
        return AlreadyOpen;
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return NotLoggedIn;
    // The refusals come before closeOpenClassroom(), so this step turns a user down without
    // closing the window already open.
    if (m_nameChecking && !checkName()) {
        emit checkNameRejected(course);
        return NameRejected;
    }
    closeOpenClassroom();
    m_pending = course;
    ConnectRoomRequest request;
    request.room_id = int(course.room_id);
    request.uid = int(user->GetUid());
    request.course_id = course.course_id;
    request.course_mode = CourseMode(course.classmode);
    m_roomService->ConnectRoom(request);
    return Started;
}

void ClassroomLauncher::onEnterRoomReply(QSharedPointer<ConnectRoomResponse> response,
                                         CourseMode mode)
{
    const CourseInfo course = m_pending;
    clearPending();
    // Code 0 opens the window; any other code passes on the server's text if there is one. With no
    // reply or an empty text the mode picks the wording: CourseModeThirtyMinutes gives the
    // thirty-minute limit, every other mode the ten-minute one.
    if (response && response->code == 0) {
        ClassroomWindow::EnterRoom(course, response->data, false);
    } else if (response && !response->msg.isEmpty()) {
        emit enterRoomRejected(response->msg);
    } else {
        emit enterRoomRejected(text(mode == CourseModeThirtyMinutes
                                        ? "IDS_ROOM_THIRTY_MINUTES_LIMIT"
                                        : "IDS_ROOM_TEN_MINUTES_LIMIT"));
    }
}

void ClassroomLauncher::onEnterRoomNetError()
{
    clearPending();
    emit enterRoomRejected(text("IDS_GET_CLASS_INFO_NET_ERROR"));
}

int ClassroomLauncher::launchReplay(const CourseInfo &course)
{
    m_lastRequested = course;
    if (isBusy())
        return Busy;
    m_pending = course;
    // A live class is never closed for a replay: the answer asks the user to leave it.
    ClassroomWindow *open = ClassroomWindow::GetCurrentClassroom();
    // A replay window is closed without waiting for the link, so it goes even if the request then
    // fails.
    if (open && open->GetClassMode() == ClassModeReplay)
        open->close();
    GetCourseReplayPublicUrlRequest request;
    request.src_url = course.recordurl;
    request.expire_sec = kReplayUrlExpireSec;
    m_courseHelper->getCourseReplayPublicUrl(request);
    return Started;
}

void ClassroomLauncher::onGetReplayUrlReply(
    QSharedPointer<GetCourseReplayPublicUrlResponse> &response)
{
    const CourseInfo course = m_pending;
    clearPending();
    if (!response || response->code != 0) {
        // The detail is empty when there is no response at all.
        emit enterReplayRejected(response ? response->msg : QString());
        return;
    }
    // Looked up again, because a window may have opened or closed while the request was out.
    ClassroomWindow *open = ClassroomWindow::GetCurrentClassroom();
    if (!open) {
        enterReplayRoom(course, response->dest_url);
        return;
    }
    if (open->GetClassMode() == ClassModeLive) {
        emit enterReplayRejected(text("IDS_PLEASE_LEAVE_CLASS"));
        return;
    }
    if (open->GetCourseInfo().course_id == course.course_id) {
        open->show();
        open->activateWindow();
        return;
    }
    // Only one classroom window exists at a time: the new one waits for the old one to go.
    const QString url = response->dest_url;
    // Connected before close(), so the signal cannot be missed. The course and link are captured
    // by value because the slot may run after this function has returned. destroyed() comes from
    // the QObject destructor, when the old window's own destructor has finished. With this as
    // context, the replay is not opened if the launcher goes first.
    connect(open, &QObject::destroyed, this, [course, url] { enterReplayRoom(course, url); });
    open->close();
}

void ClassroomLauncher::onGetReplayUrlNetError()
{
    clearPending();
    emit enterReplayRejected(text("IDS_GET_COURSE_REPLAY_URL_FAILED"));
}

} // namespace LS
