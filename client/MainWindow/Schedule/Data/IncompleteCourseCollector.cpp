/*
 * Keeps the incomplete courses by id and reports how their number changes. A whole schedule comes
 * in through reset(), which ends in one signal with the full count; single additions, deletions
 * and updates report steps of 1 or -1. A course is tested when it is passed in, so
 * onCourseUpdated() has to be called after the course's data has changed.
 */
#include "IncompleteCourseCollector.h"

#include "MainWindow/Schedule/Object/CourseInfoObject.h"
#include "UserConfig.h"

namespace LS {

IncompleteCourseCollector::IncompleteCourseCollector(QObject *parent) : QObject(parent) {}

bool IncompleteCourseCollector::isIncomplete(const CourseInfoObject &course)
{
    // Without a user configuration no course counts as incomplete.
    const UserConfig *user = UserConfig::Get();
    return user && course.info().mate.net_path.isEmpty() &&
           course.info().host_uid == user->GetUid();
}

bool IncompleteCourseCollector::tryAddIncompleteCourse(
    QSharedPointer<const CourseInfoObject> course)
{
    if (!course || !isIncomplete(*course))
        return false;
    // Keyed by id, a course that occurs twice in a reset is counted once.
    m_courses.insert(course->info().course_id, course);
    return true;
}

void IncompleteCourseCollector::reset(const CourseDataMap &map)
{
    beginReset();
    for (const CourseDayCourses &day : map) {
        for (const QSharedPointer<CourseInfoObject> &course : day)
            tryAddIncompleteCourse(course);
    }
    endReset();
}

void IncompleteCourseCollector::beginReset()
{
    m_courses.clear();
}

void IncompleteCourseCollector::endReset()
{
    emit incompleteCourseReset(m_courses.size());
}

QSharedPointer<const CourseInfoObject> IncompleteCourseCollector::top() const
{
    return m_courses.isEmpty() ? QSharedPointer<const CourseInfoObject>() : m_courses.first();
}

void IncompleteCourseCollector::clear()
{
    m_courses.clear();
}

void IncompleteCourseCollector::onCourseAdded(QSharedPointer<const CourseInfoObject> course)
{
    if (tryAddIncompleteCourse(course))
        emit incompleteCountChanged(1);
}

void IncompleteCourseCollector::onCourseDeleted(const QString &courseId)
{
    // A course that was not held must not lower the count, so it sends no signal.
    if (m_courses.remove(courseId) > 0)
        emit incompleteCountChanged(-1);
}

void IncompleteCourseCollector::onCourseUpdated(QSharedPointer<const CourseInfoObject> course)
{
    if (!course)
        return;
    const QString id = course->info().course_id;
    // Only a change of state touches the map: courseware attached to a held course gives -1, while
    // a held course that is still incomplete stays as it is.
    const bool held = m_courses.contains(id);
    const bool incomplete = isIncomplete(*course);
    if (!held && incomplete) {
        m_courses.insert(id, course);
        emit incompleteCountChanged(1);
    } else if (held && !incomplete) {
        m_courses.remove(id);
        emit incompleteCountChanged(-1);
    }
}

} // namespace LS
