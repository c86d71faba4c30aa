#include "ClassroomMonitor.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/TimeCalibrator.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <QDateTime>
#include <QTimer>

#include <limits>

namespace LS {
namespace {

// The countdown starts this long before the end.
const qint64 kNoticeSecs = 1200;
// Classes other than trials may run over by half an hour.
const qint64 kOvertimeSecs = 1800;
const qint64 kLongestWaitMs = std::numeric_limits<int>::max();

qint64 calibratedNow()
{
    return TimeCalibrator::calibratedCurrentDateTime().toSecsSinceEpoch();
}

} // namespace

ClassroomMonitor::ClassroomMonitor(ClassroomWindow *window) : QObject(window), m_window(window)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // A wait beyond what one timer holds is armed in parts.
        if (m_rearm)
            startClassOverMonitor();
        else
            emit showClassOverNotification(int(kNoticeSecs));
    });
}

void ClassroomMonitor::startMonitor()
{
    if (!ZoneFrameWrapper::GetInstance()->IsSelfTeacher())
        return;
    startClassOverMonitor();
}

void ClassroomMonitor::startClassOverMonitor()
{
    if (!m_window)
        return;
    const CourseInfo course = m_window->GetCourseInfo();
    qint64 end = course.course_time + course.duration;
    if (course.class_type != 1)
        end += kOvertimeSecs;
    // One reading: a second passing between two would show a negative countdown.
    const qint64 now = calibratedNow();
    if (end < now)
        return;
    const qint64 wait = end - kNoticeSecs - now;
    if (wait <= 0) {
        m_timer->stop();
        emit showClassOverNotification(int(wait + kNoticeSecs));
        return;
    }
    m_rearm = wait * 1000 > kLongestWaitMs;
    m_timer->start(int(qMin(wait * 1000, kLongestWaitMs)));
}

bool ClassroomMonitor::isArmed() const
{
    return m_timer->isActive();
}

void ClassroomMonitor::stopMonitor()
{
    m_timer->stop();
}

} // namespace LS
