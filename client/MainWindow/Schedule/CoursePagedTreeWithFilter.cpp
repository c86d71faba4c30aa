#include "CoursePagedTreeWithFilter.h"

#include "MainWindow/Schedule/Data/CoursePagedDataFilter.h"

#include <QScrollBar>

namespace LS {

CoursePagedTreeWithFilter::CoursePagedTreeWithFilter(QWidget *parent)
    : CoursePagedTreeWidget(parent)
{
}

void CoursePagedTreeWithFilter::initTree()
{
    createConnections();
}

void CoursePagedTreeWithFilter::createConnections()
{
    // The scroll bar stays unconnected: the search pages by the wheel only.
    CoursePagedDataFilter *search = CoursePagedDataFilter::getInstance();
    connect(search, &CoursePagedDataFilter::dataModify, this,
            &CoursePagedTreeWithFilter::slotDataModify, Qt::UniqueConnection);
    connect(search, &CoursePagedDataFilter::searchResultEmpty, this,
            &CoursePagedTreeWithFilter::onSearchResultEmpty, Qt::UniqueConnection);
    connect(search, &CoursePagedDataFilter::netError, this, &CoursePagedTreeWithFilter::onNetError,
            Qt::UniqueConnection);
}

void CoursePagedTreeWithFilter::onSearchResultEmpty()
{
    emit filterResultChanged(0);
}

void CoursePagedTreeWithFilter::filter(const QString &keyword)
{
    m_keyword = keyword;
    // A new search drops the page the old one was waiting for without an answer.
    m_loading = false;
    verticalScrollBar()->setValue(0);
    clear();
    CoursePagedDataFilter::getInstance()->filter(keyword);
}

void CoursePagedTreeWithFilter::slotDataModify(CourseDataMap &courses)
{
    // An emptied search shows nothing, even a page of the search before it.
    if (m_keyword.isEmpty())
        return;
    CoursePagedTreeWidget::slotDataModify(courses);
    emit filterResultChanged(getCourseMap().size());
}

const CourseDataMap &CoursePagedTreeWithFilter::getCourseMap()
{
    return CoursePagedDataFilter::getInstance()->courseMap();
}

bool CoursePagedTreeWithFilter::isFinal()
{
    return CoursePagedDataFilter::getInstance()->isFinal();
}

bool CoursePagedTreeWithFilter::getNextPage()
{
    return CoursePagedDataFilter::getInstance()->getNextPage();
}

const CourseDayCourses *
CoursePagedTreeWithFilter::getDateCourseByDate(const SortableDateString &key)
{
    return CoursePagedDataFilter::getInstance()->getDateCourse(key);
}

int CoursePagedTreeWithFilter::getDistanceByDate(const SortableDateString &key)
{
    return CoursePagedDataFilter::getInstance()->getDistanceByDate(key);
}

} // namespace LS
