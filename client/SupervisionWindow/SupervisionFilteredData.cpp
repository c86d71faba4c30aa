#include "SupervisionFilteredData.h"

namespace LS {

SupervisionFilteredData::SupervisionFilteredData(QObject *parent) : SupervisionPageManager(parent)
{
}

void SupervisionFilteredData::doFilter(const QList<SupervisionCourseInfo> &all, int subject)
{
    if (subject == m_subject)
        return;
    m_subject = subject;
    m_courses.clear();
    for (const SupervisionCourseInfo &course : all) {
        if (course.subject == subject)
            m_courses.append(course);
    }
    resetToFirstPage();
    emitPageMate();
}

void SupervisionFilteredData::setDisabled()
{
    m_subject = -1;
    m_courses.clear();
}

// Without a filter the full list is on show; a class without a subject (-1) must not
// reach it through this page.
void SupervisionFilteredData::onCourseStarted(const SupervisionCourseInfo &info)
{
    if (isEnabled() && info.subject == m_subject)
        SupervisionPageManager::onCourseStarted(info);
}

void SupervisionFilteredData::onCourseFinished(const SupervisionCourseInfo &info)
{
    if (isEnabled() && info.subject == m_subject)
        SupervisionPageManager::onCourseFinished(info);
}

} // namespace LS
