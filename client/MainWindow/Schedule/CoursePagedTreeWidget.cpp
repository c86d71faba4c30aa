/*
 * Shows the history held by CoursePagedDataHolder and extends it one page at a time. Scrolling
 * near the end calls getNextPage, and the answer comes back through a signal: dataModify adds the
 * new days, netError takes the loading row away, and refreshDone only lifts the wait. m_loading
 * allows one request at a time between those points. The loading row has no entry in m_dayItems,
 * so it is found by position, directly after the day rows.
 */
#include "CoursePagedTreeWidget.h"

#include "CourseTreeLoadingItemWidget.h"

#include "MainWindow/Schedule/Data/CoursePagedDataHolder.h"

#include "Common/ToastWidget.h"

#include "Base/Locale.h"

#include <QScrollBar>

namespace LS {
namespace {

// How close to the end of the list the next page is asked for.
const int kNextPageDistance = 60;
const int kToastMs = 3000;

} // namespace

CoursePagedTreeWidget::CoursePagedTreeWidget(QWidget *parent) : CourseTreeWidget(parent) {}

void CoursePagedTreeWidget::initTree()
{
    buildAll();
    createConnections();
}

void CoursePagedTreeWidget::buildAll()
{
    // Days added by a second call go in before an existing loading row, which moves down and is
    // found again by addLoadingItem.
    CourseTreeWidget::buildAll();
    if (!isFinal())
        addLoadingItem();
}

void CoursePagedTreeWidget::createConnections()
{
    // The base class version is not called, so this tree does not listen to
    // CourseDataHolder::courseAdded.
    CoursePagedDataHolder *holder = CoursePagedDataHolder::getInstance();
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
            &CoursePagedTreeWidget::onVerScrollBarMoved, Qt::UniqueConnection);
    connect(holder, &CoursePagedDataHolder::dataModify, this,
            &CoursePagedTreeWidget::slotDataModify, Qt::UniqueConnection);
    connect(holder, &CoursePagedDataHolder::netError, this, &CoursePagedTreeWidget::onNetError,
            Qt::UniqueConnection);
    connect(holder, &CoursePagedDataHolder::refreshDone, this,
            &CoursePagedTreeWidget::onRefreshDone, Qt::UniqueConnection);
}

// This and the next four accessors are the only way the tree reaches its data, so a subclass
// changes the source by overriding them together, as CoursePagedTreeWithFilter does with the
// search results.
const CourseDataMap &CoursePagedTreeWidget::getCourseMap()
{
    return CoursePagedDataHolder::getInstance()->courseMap();
}

bool CoursePagedTreeWidget::isFinal()
{
    return CoursePagedDataHolder::getInstance()->isFinal();
}

bool CoursePagedTreeWidget::getNextPage()
{
    return CoursePagedDataHolder::getInstance()->getNextPage();
}

const CourseDayCourses *CoursePagedTreeWidget::getDateCourseByDate(const SortableDateString &key)
{
    return CoursePagedDataHolder::getInstance()->getDateCourse(key);
}

int CoursePagedTreeWidget::getDistanceByDate(const SortableDateString &key)
{
    return CoursePagedDataHolder::getInstance()->getDistanceByDate(key);
}

int CoursePagedTreeWidget::getCourseKind()
{
    // Kind 0 selects history cards in the content widget and keeps the header of today's date from
    // getting the green, clickable dot.
    return 0;
}

void CoursePagedTreeWidget::addLoadingItem()
{
    if (loadingItemWidget())
        return;
    auto *item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsEnabled);
    addTopLevelItem(item);
    setItemWidget(item, 0, new CourseTreeLoadingItemWidget);
}

CourseTreeLoadingItemWidget *CoursePagedTreeWidget::loadingItemWidget() const
{
    // topLevelItem returns null past the last row, so a tree without a loading row yields null
    // here.
    QTreeWidgetItem *item = topLevelItem(m_dayItems.size());
    return item ? qobject_cast<CourseTreeLoadingItemWidget *>(itemWidget(item, 0)) : nullptr;
}

void CoursePagedTreeWidget::rmLoadingItem()
{
    // The row at this index is removed without a check of its widget, so each entry of m_dayItems
    // must have exactly one top-level row.
    const int index = m_dayItems.size();
    QTreeWidgetItem *item = topLevelItem(index);
    if (!item)
        return;
    removeItemWidget(item, 0);
    delete takeTopLevelItem(index);
}

void CoursePagedTreeWidget::startLoadingMovie()
{
    if (CourseTreeLoadingItemWidget *loading = loadingItemWidget())
        loading->startMovie();
}

void CoursePagedTreeWidget::onVerScrollBarMoved()
{
    const QScrollBar *bar = verticalScrollBar();
    // With a maximum of 1000 the next page is requested from value 940 on. A list too short to
    // scroll has value and maximum 0 and passes as well.
    if (bar->value() < bar->maximum() - kNextPageDistance || m_loading)
        return;
    if (!getNextPage()) {
        rmLoadingItem();
        return;
    }
    // The flag is raised after getNextPage returns, so the page has to arrive later than that
    // call; a reset made inside it would be overwritten.
    m_loading = true;
    startLoadingMovie();
}

void CoursePagedTreeWidget::onRefreshDone()
{
    // A refresh drops the page asked for before it without an answer.
    m_loading = false;
}

void CoursePagedTreeWidget::slotDataModify(CourseDataMap &courses)
{
    buildTreeByIncrement(courses);
    m_loading = false;
}

void CoursePagedTreeWidget::buildTreeByIncrement(const CourseDataMap &delta)
{
    // The loading row goes first, so that only day rows are in the tree while new days are
    // inserted by their index.
    rmLoadingItem();
    for (auto day = delta.constBegin(); day != delta.constEnd(); ++day) {
        const SortableDateString &key = day.key();
        QTreeWidgetItem *topItem = m_dayItems.value(key.date());
        if (!topItem) {
            createNewItemGroup(key, day.value(), getDistanceByDate(key));
            continue;
        }
        // A day continued from the previous page shows all of its courses again.
        if (const CourseDayCourses *all = getDateCourseByDate(key))
            replaceContentWidget(topItem, key, *all);
    }
    if (!isFinal())
        addLoadingItem();
}

void CoursePagedTreeWidget::onNetError()
{
    m_loading = false;
    // Without the row, scrolling near the end can still ask again: startLoadingMovie then does
    // nothing, and the row returns with the next page unless that is the last.
    rmLoadingItem();
    ToastWidget::Display(
        this, Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_COURSE_PAGED_NET_ERROR")),
        kToastMs);
}

} // namespace LS
