#include "ClassroomWindow.h"

namespace LS {

void ClassroomWindow::EnterReplayFromCache(const CourseInfo &course)
{
    Q_UNUSED(course)
}

void ClassroomWindow::EnterRoomReplay(const QString &path)
{
    Q_UNUSED(path)
}

void ClassroomWindow::StartDownloadReplayFile(const QString &url)
{
    Q_UNUSED(url)
}

void ClassroomWindow::StartReplay() {}

void ClassroomWindow::ReplaySeek(int seconds)
{
    Q_UNUSED(seconds)
}

void ClassroomWindow::ResumeOrPauseReplay() {}

void ClassroomWindow::UpdateReplayRecord() {}

void ClassroomWindow::AdjustReplayPanelsPos() {}

void ClassroomWindow::OnReplayMaskPosChanged(int seconds)
{
    Q_UNUSED(seconds)
}

} // namespace LS
