/*
 * Keeps the list of running classes and tells listeners which slice of it is on show. The fetched
 * list enters through initPageMate() and the pushes through onCourseStarted() and
 * onCourseFinished(), in whichever order they come. Three signals carry a page: pageMateUpdated
 * brings the page number and count with it, currentPageUpdated follows a page turn, and
 * currentPageUpdatedWithoutAdvance refreshes the same page. The page number is zero-based and is
 * clamped after a removal.
 */
#include "SupervisionPageManager.h"

#include "SupervisionScalingSupport.h"

#include "Http/Course/SupervisionHttpHelper.h"
#include "WebSocket/Job/WebSocketCourseDispatchAgent.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "Base/DebugUtility.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace LS {
SupervisionPageManager::SupervisionPageManager(QObject *parent)
    : QObject(parent), m_http(new SupervisionHttpHelper(this))
{
    connect(m_http, &SupervisionHttpHelper::fetchCourseFinished, this,
            &SupervisionPageManager::initPageMate);
    connect(m_http, &SupervisionHttpHelper::fetchCourseNetError, this,
            &SupervisionPageManager::fetchCourseFailed);
    const WebSocketCourseDispatchAgent *agent =
        WebSocketJobDispatcher::getInstance()->courseAgent();
    // These slots are virtual, so a derived manager's override receives the pushes.
    connect(agent, &WebSocketCourseDispatchAgent::supervisionCourseAddedNotify, this,
            &SupervisionPageManager::onCourseStarted);
    connect(agent, &WebSocketCourseDispatchAgent::supervisionCourseRemovedNotify, this,
            &SupervisionPageManager::onCourseFinished);
}

bool SupervisionPageManager::isValidCourse(const SupervisionCourseInfo &info)
{
    return info.room_id > 0 && info.host_uid != 0 && !info.course_id.isEmpty() &&
           info.course_time != 0;
}

int SupervisionPageManager::pageSize()
{
    return SupervisionScalingSupport::pageSize();
}

int SupervisionPageManager::totalPage() const
{
    // A partly filled page counts: 25 classes at 24 a page give 2, and no classes give 0. The
    // division must be done in double, or 25 / 24 would be cut to 1.
    return int(std::ceil(double(m_courses.size()) / pageSize()));
}

QList<SupervisionCourseInfo> SupervisionPageManager::getCurrentPageData() const
{
    const int size = pageSize();
    const int first = m_currentPage * size;
    qLogAssert(m_currentPage >= 0 && (m_courses.isEmpty() || first < m_courses.size()),
               QStringLiteral("SupervisionPageManager::getPageData wrong page"));
    if (first < 0 || first >= m_courses.size())
        return {};
    // mid() stops at the end of the list: with 24 a page, page 2 of 50 classes starts at 48 and
    // holds 2.
    return m_courses.mid(first, size);
}

int SupervisionPageManager::indexOf(const QString &courseId) const
{
    const auto found = std::find_if(
        m_courses.cbegin(), m_courses.cend(),
        [&courseId](const SupervisionCourseInfo &course) { return course.course_id == courseId; });
    return found == m_courses.cend() ? -1 : int(found - m_courses.cbegin());
}

bool SupervisionPageManager::findInCurrentPage(const SupervisionCourseInfo &info) const
{
    const int index = indexOf(info.course_id);
    // Integer division gives the page: with 24 a page, index 30 is on page 1.
    return index >= 0 && index / pageSize() == m_currentPage;
}

void SupervisionPageManager::removeData(const SupervisionCourseInfo &info)
{
    const int index = indexOf(info.course_id);
    if (index >= 0)
        m_courses.removeAt(index);
    // The list may still come, from before this finish.
    if (!m_listed)
        m_finishedBeforeList.insert(info.course_id);
    // If the last page went empty, step back to the new last one: with 24 a page, going from 25
    // classes to 24 takes page 1 to page 0.
    const int total = totalPage();
    if (total < 1)
        m_currentPage = 0;
    else if (m_currentPage >= total)
        m_currentPage = total - 1;
}

void SupervisionPageManager::resetToFirstPage()
{
    m_currentPage = 0;
}

void SupervisionPageManager::emitPageMate()
{
    emit pageMateUpdated(m_currentPage, totalPage(), getCurrentPageData());
}

void SupervisionPageManager::initPageMate(const QVector<SupervisionCourseInfo> &courses)
{
    // Classes pushed before the list came are in it too, and those finished since it was
    // made are not running any more.
    for (const SupervisionCourseInfo &course : courses) {
        // Checking against the growing list also drops repeats inside the reply.
        if (indexOf(course.course_id) < 0 && !m_finishedBeforeList.contains(course.course_id))
            m_courses.append(course);
    }
    // From here on removeData() has no need to remember finished classes.
    m_listed = true;
    m_finishedBeforeList.clear();
    std::stable_sort(m_courses.begin(), m_courses.end(),
                     [](const SupervisionCourseInfo &a, const SupervisionCourseInfo &b) {
                         return a.room_id < b.room_id;
                     });
    resetToFirstPage();
    emitPageMate();
}

void SupervisionPageManager::gotoNextPage()
{
    --m_currentPage;
    qLogAssert(m_currentPage >= 0 && m_currentPage < std::max(1, totalPage()),
               QStringLiteral("SupervisionPageManager::gotoNextPage wrong page"));
    emit currentPageUpdated(getCurrentPageData());
}

void SupervisionPageManager::gotoPrevPage()
{
    ++m_currentPage;
    qLogAssert(m_currentPage >= 0 && m_currentPage < std::max(1, totalPage()),
               QStringLiteral("SupervisionPageManager::gotoPrevPage wrong page"));
    emit currentPageUpdated(getCurrentPageData());
}

void SupervisionPageManager::onCourseStarted(const SupervisionCourseInfo &info)
{
    qLogAssert(isValidCourse(info),
               QStringLiteral("SupervisionPageManager::onCourseStarted started info is invalid"));
    // The service may repeat a start; a class is listed once.
    if (indexOf(info.course_id) >= 0) {
        qInfo() << "SupervisionPageManager: class already listed" << info.course_id;
        return;
    }
    // The class goes to the end, so only the last page can change. At 24 a page, a 25th class
    // makes 2 pages and a viewer of page 0 gets just the new count; the first class of an empty
    // list sends both signals.
    const int before = totalPage();
    m_courses.append(info);
    const int after = totalPage();
    if (after != before)
        emit pageCountIncreased(after);
    if (m_currentPage == after - 1)
        emit currentPageUpdatedWithoutAdvance(getCurrentPageData());
}

void SupervisionPageManager::onCourseFinished(const SupervisionCourseInfo &info)
{
    const int before = totalPage();
    // Asked before the removal, as the class cannot be found afterwards.
    const bool onCurrentPage = findInCurrentPage(info);
    removeData(info);
    const int after = totalPage();
    if (after == before) {
        if (onCurrentPage)
            emit currentPageUpdatedWithoutAdvance(getCurrentPageData());
        return;
    }
    // The page number may have been moved back, so the number and the count go out with the data.
    emitPageMate();
}

} // namespace LS
