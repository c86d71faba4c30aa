/*
 * Keeps a second course map with just the matching courses and shows it through the inherited day
 * groups. A search empties the tree, fills m_resultMap, then builds the first few days; further
 * buildTree calls go on after the groups already built. m_keyword records what m_resultMap was
 * searched for, so the two must change together. An added or deleted course reruns the search for
 * that keyword.
 */
#include "CourseTreeWithFilter.h"

#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"

#include <QScrollBar>

#include <algorithm>
#include <iterator>

namespace LS {
namespace {

const int kFirstDays = 3;

} // namespace

CourseTreeWithFilter::CourseTreeWithFilter(QWidget *parent) : CourseTreeWidget(parent)
{
    createConnections();
}

void CourseTreeWithFilter::createConnections()
{
    // sliderMoved comes from the user dragging the slider, not from value changes made in code.
    // UniqueConnection keeps a repeated call of this slot from doubling the handlers.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
            &CourseTreeWithFilter::onVerScrollBarMoved, Qt::UniqueConnection);
    const CourseDataHolder *holder = CourseDataHolder::getInstance();
    connect(holder, &CourseDataHolder::courseAdded, this, &CourseTreeWithFilter::onNewCourseAdded,
            Qt::UniqueConnection);
    connect(holder, &CourseDataHolder::courseDeleted, this, &CourseTreeWithFilter::onCourseDeleted,
            Qt::UniqueConnection);
}

bool CourseTreeWithFilter::isEmpty()
{
    return m_resultMap.isEmpty();
}

bool CourseTreeWithFilter::matches(const CourseInfoObject &course, const QString &keyword)
{
    return course.info().course_name.indexOf(keyword, 0, Qt::CaseSensitive) != -1;
}

void CourseTreeWithFilter::filter(const QString &keyword)
{
    if (keyword.isEmpty()) {
        m_keyword.clear();
        clear();
        m_resultMap.clear();
        emit filterStateChanged(FilterCleared);
        return;
    }
    if (keyword == m_keyword) {
        // The count is of days, not of courses: two matches on one day report 1.
        emit resultChanged(m_resultMap.size());
        return;
    }
    // A name that contains "math" also contains "mat", so the old result already holds all the
    // matches. The check for an empty m_keyword is needed because an empty string is found at 0 in
    // any keyword, which would narrow a result that was never searched.
    if (!m_keyword.isEmpty() && keyword.indexOf(m_keyword, 0, Qt::CaseSensitive) == 0)
        filterBaseResult(keyword);
    else
        filterAll(keyword);
    if (!m_resultMap.isEmpty())
        buildTree(kFirstDays);
    emit resultChanged(m_resultMap.size());
}

void CourseTreeWithFilter::filterAll(const QString &keyword)
{
    m_keyword = keyword;
    clear();
    m_resultMap.clear();
    const CourseDataMap &map = getCourseMap();
    for (auto day = map.constBegin(); day != map.constEnd(); ++day) {
        for (const QSharedPointer<CourseInfoObject> &course : day.value()) {
            // The day's entry is created by its first match, so days without one never enter the
            // result.
            if (matches(*course, keyword))
                m_resultMap[day.key()].append(course);
        }
    }
}

void CourseTreeWithFilter::filterBaseResult(const QString &keyword)
{
    m_keyword = keyword;
    clear();
    for (auto day = m_resultMap.begin(); day != m_resultMap.end();) {
        CourseDayCourses &courses = day.value();
        courses.erase(std::remove_if(courses.begin(), courses.end(),
                                     [&keyword](const QSharedPointer<CourseInfoObject> &course) {
                                         return !matches(*course, keyword);
                                     }),
                      courses.end());
        // Days left without a match are dropped, which keeps isEmpty() and the reported day count
        // right.
        day = courses.isEmpty() ? m_resultMap.erase(day) : std::next(day);
    }
}

void CourseTreeWithFilter::buildTree(int count)
{
    if (m_builtCount >= m_resultMap.size())
        return;
    // With five matching days and m_builtCount at 3, a count of 1 builds the fourth day. The check
    // above keeps std::next within the map.
    auto it = std::next(m_resultMap.constBegin(), m_builtCount);
    // The filter tree rebuilds itself when a course goes; its groups do not follow cards.
    for (int i = 0; i < count && it != m_resultMap.constEnd(); ++i, ++it)
        createNewItemGroup(it.key(), it.value(), -1, false);
}

void CourseTreeWithFilter::refilter()
{
    if (m_keyword.isEmpty())
        return;
    filterAll(m_keyword);
    if (!m_resultMap.isEmpty())
        buildTree(kFirstDays);
    emit resultChanged(m_resultMap.size());
}

void CourseTreeWithFilter::onNewCourseAdded(QSharedPointer<const CourseInfoObject> course)
{
    Q_UNUSED(course)
    refilter();
}

void CourseTreeWithFilter::onCourseDeleted()
{
    // The holder emits courseDeleted after taking the course out of its map. A changed course time
    // arrives as a deletion and then an addition, so it searches twice.
    refilter();
}

} // namespace LS
