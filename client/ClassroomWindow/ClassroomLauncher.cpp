#include "ClassroomLauncher.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "MainWindow/NickNameValidator.h"
#include "UserConfig.h"

#include "Base/Locale.h"

namespace LS {
namespace {

QString enterFailedText()
{
    return Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_ENTER_CLASSROOM_FAILED"));
}

} // namespace

ClassroomLauncher::ClassroomLauncher(QObject *parent) : QObject(parent) {}

void ClassroomLauncher::setNameCheckingEnabled()
{
    m_nameChecking = true;
}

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

bool ClassroomLauncher::raiseOpenClassroom(const QString &courseId)
{
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom || classroom->GetCourseInfo().course_id != courseId)
        return false;
    classroom->show();
    classroom->activateWindow();
    return true;
}

int ClassroomLauncher::launch(const QString &courseId)
{
    if (isBusy())
        return Busy;
    if (raiseOpenClassroom(courseId))
        return AlreadyOpen;
    emit enterRoomRejected(enterFailedText());
    return Started;
}

int ClassroomLauncher::launch(const CourseInfo &course)
{
    m_lastRequested = course;
    if (isBusy())
        return Busy;
    if (raiseOpenClassroom(course.course_id))
        return AlreadyOpen;
    if (!UserConfig::Get())
        return NotLoggedIn;
    if (m_nameChecking && !checkName()) {
        emit checkNameRejected(course);
        return NameRejected;
    }
    emit enterRoomRejected(enterFailedText());
    return Started;
}

int ClassroomLauncher::launchReplay(const CourseInfo &course)
{
    m_lastRequested = course;
    if (isBusy())
        return Busy;
    emit enterReplayRejected(enterFailedText());
    return Started;
}

} // namespace LS
