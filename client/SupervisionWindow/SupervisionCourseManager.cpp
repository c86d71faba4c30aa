/*
 * Decides whether page turns and pushes work on the full list of classes or on a subject-filtered
 * child. While a filter is set, page turns go to the child, but pushes still keep m_courses up to
 * date, so that cancelling the filter returns to a complete list without a new fetch. The child's
 * page signals are connected to this object's own, so a listener needs one connection whichever
 * list is on show.
 */
#include "SupervisionCourseManager.h"

#include "SupervisionFilteredData.h"

#include "Http/Course/SupervisionHttpHelper.h"

#include "Base/DebugUtility.h"

namespace LS {

SupervisionCourseManager::SupervisionCourseManager(QObject *parent)
    : SupervisionPageManager(parent), m_filtered(new SupervisionFilteredData(this))
{
    connect(m_filtered, &SupervisionPageManager::pageCountIncreased, this,
            &SupervisionPageManager::pageCountIncreased);
    connect(m_filtered, &SupervisionPageManager::pageMateUpdated, this,
            &SupervisionPageManager::pageMateUpdated);
    connect(m_filtered, &SupervisionPageManager::currentPageUpdated, this,
            &SupervisionPageManager::currentPageUpdated);
    connect(m_filtered, &SupervisionPageManager::currentPageUpdatedWithoutAdvance, this,
            &SupervisionPageManager::currentPageUpdatedWithoutAdvance);
}

void SupervisionCourseManager::startFetchData()
{
    m_http->fetchFullCourse();
}

void SupervisionCourseManager::setSubjectFilter(int subject)
{
    qLogAssert(subject > 0, QStringLiteral("SupervisionCourseManager::setFilter wrong subject id"));
    // The child copies the matching classes; m_courses itself stays whole.
    m_filtered->doFilter(m_courses, subject);
}

void SupervisionCourseManager::cancelFilter()
{
    // The child is switched off first, so that page turns and pushes reach this list again before
    // its first page is announced.
    m_filtered->setDisabled();
    resetToFirstPage();
    emitPageMate();
}

void SupervisionCourseManager::gotoNextPage()
{
    if (m_filtered->isEnabled())
        m_filtered->gotoNextPage();
    else
        SupervisionPageManager::gotoNextPage();
}

void SupervisionCourseManager::gotoPrevPage()
{
    if (m_filtered->isEnabled())
        m_filtered->gotoPrevPage();
    else
        SupervisionPageManager::gotoPrevPage();
}

void SupervisionCourseManager::onCourseStarted(const SupervisionCourseInfo &info)
{
    if (!m_filtered->isEnabled()) {
        SupervisionPageManager::onCourseStarted(info);
        return;
    }
    // The filtered child shows it, from its own subscription, when the subject matches.
    if (indexOf(info.course_id) < 0)
        m_courses.append(info);
}

// With a filter set, the class only leaves the full list here; the child handles the page on show
// itself.
void SupervisionCourseManager::onCourseFinished(const SupervisionCourseInfo &info)
{
    if (m_filtered->isEnabled())
        removeData(info);
    else
        SupervisionPageManager::onCourseFinished(info);
}

} // namespace LS
