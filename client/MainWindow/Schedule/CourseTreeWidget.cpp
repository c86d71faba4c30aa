/*
 * Shows courses grouped by day, building the rows lazily from a map ordered by day. initTree
 * builds the first three days, and reaching the bottom of the list adds one more each time.
 * m_builtCount is both the number of day groups and the position in the map where buildTree goes
 * on, so the built days have to be the first entries of the map. m_dayItems finds a day's row by
 * its date. Subclasses change the source and the kind of course through the virtual accessors.
 */
#include "CourseTreeWidget.h"

#include "CourseTreeContentItemWidget.h"
#include "CourseTreeTopLevelItemWidget.h"

#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"

#include "Common/TimeCalibrator.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <iterator>

namespace LS {
namespace {

const int kFirstDays = 3;

} // namespace

CourseTreeWidget::CourseTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("CourseTreeWidget"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(10);
    setRootIsDecorated(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemsExpandable(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(5);
    verticalScrollBar()->installEventFilter(this);
    setSortingEnabled(false);
    setAutoScroll(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

// Has to be called after construction: createConnections and getCourseMap are virtual, and from
// the constructor they would resolve to this class's versions instead of a subclass's.
void CourseTreeWidget::initTree()
{
    createConnections();
    buildTree(kFirstDays);
}

void CourseTreeWidget::createConnections()
{
    // UniqueConnection makes a repeated call harmless; otherwise one release of the slider would
    // build two days.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this,
            &CourseTreeWidget::onVerScrollBarMoved, Qt::UniqueConnection);
    connect(CourseDataHolder::getInstance(), &CourseDataHolder::courseAdded, this,
            &CourseTreeWidget::onNewCourseAdded, Qt::UniqueConnection);
}

void CourseTreeWidget::buildAll()
{
    const int days = getCourseMap().size();
    // The count may exceed what is missing, since buildTree stops at the end of the map: with 3 of
    // 10 days built it adds 7.
    if (m_builtCount < days)
        buildTree(days);
}

bool CourseTreeWidget::isEmpty()
{
    return getCourseMap().isEmpty();
}

void CourseTreeWidget::filter(const QString &keyword)
{
    Q_UNUSED(keyword)
}

// Returns a reference to the holder's own map. buildTree and courseDateNotExists keep iterators
// into it while they create rows, so the map must not change during that time.
const CourseDataMap &CourseTreeWidget::getCourseMap()
{
    return CourseDataHolder::getInstance()->courseMap();
}

int CourseTreeWidget::getCourseKind()
{
    // Kind 1 selects future cards, lets today's header have the green dot and goes into the keys
    // made by keyOf.
    return 1;
}

void CourseTreeWidget::buildTree(int count)
{
    const CourseDataMap &map = getCourseMap();
    // Also keeps std::next from stepping past the end of the map.
    if (m_builtCount >= map.size())
        return;
    auto it = std::next(map.constBegin(), m_builtCount);
    // createNewItemGroup raises m_builtCount, so each turn inserts at the next row: with 3 days
    // built, a count of 2 fills rows 3 and 4.
    for (int i = 0; i < count && it != map.constEnd(); ++i, ++it)
        createNewItemGroup(it.key(), it.value(), m_builtCount);
}

void CourseTreeWidget::createNewItemGroup(const SortableDateString &key,
                                          const CourseDayCourses &courses,
                                          int index,
                                          bool followCards)
{
    // A negative index means after the last day row.
    if (index < 0)
        index = m_dayItems.size();
    auto *header = new CourseTreeTopLevelItemWidget(key.date(), getCourseKind());
    auto *topItem = new QTreeWidgetItem;
    // The item has to be in the tree before setItemWidget and setExpanded, which have no effect on
    // an item without a view.
    insertTopLevelItem(index, topItem);
    setItemWidget(topItem, 0, header);
    auto *child = new QTreeWidgetItem(topItem);
    setItemWidget(child, 0, createContentWidget(topItem, key, courses, followCards));
    topItem->setExpanded(true);
    if (followCards) {
        topItem->setFlags(Qt::ItemIsEnabled);
        child->setFlags(Qt::ItemIsEnabled);
    }
    ++m_builtCount;
    m_dayItems.insert(key.date(), topItem);
}

CourseTreeContentItemWidget *CourseTreeWidget::createContentWidget(QTreeWidgetItem *topItem,
                                                                   const SortableDateString &key,
                                                                   const CourseDayCourses &courses,
                                                                   bool followCards)
{
    auto *content = new CourseTreeContentItemWidget(courses, getCourseKind());
    if (!followCards)
        return content;
    // topItem is captured as a bare pointer that may outlive its row, so both handlers first pass
    // it to holdsGroup, which compares it without dereferencing it.
    connect(content, &CourseTreeContentItemWidget::destroy, this,
            [this, topItem, key] { slotContentWidgetDestory(topItem, key); });
    connect(content, &CourseTreeContentItemWidget::deleteBox, this,
            [this, topItem, key] { relayoutGroup(topItem, key); });
    return content;
}

void CourseTreeWidget::replaceContentWidget(QTreeWidgetItem *topItem,
                                            const SortableDateString &key,
                                            const CourseDayCourses &courses)
{
    QTreeWidgetItem *child = topItem->child(0);
    if (!child)
        return;
    // The old widget lives on until the event loop runs and could still report for the same row
    // and key, which holdsGroup would accept; disconnecting it prevents that.
    if (QWidget *old = itemWidget(child, 0))
        old->disconnect(this);
    // The view deletes the widget it replaces later.
    setItemWidget(child, 0, createContentWidget(topItem, key, courses));
}

// Null when the day has no row yet.
CourseTreeContentItemWidget *CourseTreeWidget::contentWidget(const QString &date) const
{
    QTreeWidgetItem *topItem = m_dayItems.value(date);
    QTreeWidgetItem *child = topItem ? topItem->child(0) : nullptr;
    return child ? qobject_cast<CourseTreeContentItemWidget *>(itemWidget(child, 0)) : nullptr;
}

bool CourseTreeWidget::holdsGroup(QTreeWidgetItem *topItem, const SortableDateString &key) const
{
    return topItem && m_dayItems.value(key.date()) == topItem;
}

void CourseTreeWidget::releaseGroupWidgets(QTreeWidgetItem *topItem)
{
    // Has to run while the items are still in the tree, since itemWidget looks them up there. The
    // view deletes the widgets later, which matters because the content widget may be the one
    // emitting at this moment.
    for (QTreeWidgetItem *item : {topItem->child(0), topItem}) {
        if (!item)
            continue;
        if (QWidget *widget = itemWidget(item, 0)) {
            widget->disconnect(this);
            removeItemWidget(item, 0);
        }
    }
}

void CourseTreeWidget::slotContentWidgetDestory(QTreeWidgetItem *topItem, SortableDateString key)
{
    // A group taken out already (cleared, or rebuilt) may still report its last card.
    if (!holdsGroup(topItem, key))
        return;
    releaseGroupWidgets(topItem);
    delete takeTopLevelItem(indexOfTopLevelItem(topItem));
    // The count is lowered before buildTree reads it. With 3 days built and one gone, buildTree
    // starts at map entry 2, which is the next unbuilt day once the map has dropped the emptied
    // one.
    --m_builtCount;
    removeMapEmptyItem(key);
    buildTree(1);
}

void CourseTreeWidget::relayoutGroup(QTreeWidgetItem *topItem, const SortableDateString &key)
{
    if (!holdsGroup(topItem, key))
        return;
    // Collapsing and expanding again makes the row take the content's new height.
    QScrollBar *bar = verticalScrollBar();
    // Collapsing shortens the list and can pull the scroll position back, so the value is saved
    // and restored.
    const int value = bar->value();
    topItem->setExpanded(false);
    topItem->setExpanded(true);
    bar->setValue(value);
}

void CourseTreeWidget::removeMapEmptyItem(const SortableDateString &key)
{
    // Only the row lookup forgets the day; the course map is not touched.
    m_dayItems.remove(key.date());
}

void CourseTreeWidget::onVerScrollBarMoved()
{
    const QScrollBar *bar = verticalScrollBar();
    // When all rows fit, value and maximum are both 0, so the check passes without any scrolling.
    if (bar->value() != bar->maximum())
        return;
    if (m_builtCount < getCourseMap().size())
        buildTree(1);
}

void CourseTreeWidget::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        QScrollBar *bar = verticalScrollBar();
        // A common wheel notch of 120 moves the list by 30 pixels. Setting the value does not emit
        // sliderReleased, so the check for more rows is called directly, and being virtual it also
        // serves the paged trees.
        bar->setValue(qMin(bar->value() - qRound(delta / 4.0), bar->maximum()));
        onVerScrollBarMoved();
    }
    // Never handed on: a list page around the tree must not scroll with it.
    event->accept();
}

SortableDateString CourseTreeWidget::keyOf(const CourseInfoObject &course)
{
    return SortableDateString(TimeCalibrator::fromTime_t(uint(course.info().course_time))
                                  .toString(QStringLiteral("yyyy-MM-dd")),
                              getCourseKind());
}

void CourseTreeWidget::onNewCourseAdded(QSharedPointer<const CourseInfoObject> course)
{
    if (!course)
        return;
    // The map is expected to hold the new course already: the day's cards are rebuilt from it as a
    // whole, and a day missing from it gets no row.
    const SortableDateString key = keyOf(*course);
    const CourseDataMap &map = getCourseMap();
    const auto day = map.constFind(key);
    if (day != map.constEnd()) {
        if (QTreeWidgetItem *topItem = m_dayItems.value(key.date()))
            replaceContentWidget(topItem, key, day.value());
        else
            courseDateNotExists(key);
    }
    updateGeometries();
}

void CourseTreeWidget::courseDateNotExists(const SortableDateString &key)
{
    const CourseDataMap &map = getCourseMap();
    const auto day = map.constFind(key);
    if (day == map.constEnd())
        return;
    const int position = int(std::distance(map.constBegin(), day));
    // A day among the built ones is built at once; one after them waits for paging.
    if (!m_dayItems.isEmpty() && m_builtCount > 2 && m_builtCount < map.size()) {
        // The map already contains the new day. With a, b, c built and x added between a and b,
        // entry 3 is c; x sorts before it and is built at position 1. If x comes right after c,
        // entry 3 is x itself, so it waits unless the list is at its bottom.
        const SortableDateString &firstUnbuilt = std::next(map.constBegin(), m_builtCount).key();
        if (key < firstUnbuilt) {
            createNewItemGroup(key, day.value(), position);
            return;
        }
        const QScrollBar *bar = verticalScrollBar();
        if (bar->value() == bar->maximum())
            buildTree(1);
        return;
    }
    createNewItemGroup(key, day.value(), position);
}

void CourseTreeWidget::jumpTo(QSharedPointer<const CourseInfoObject> course)
{
    if (!course)
        return;
    // A day that has not been built has no row, and the call then does nothing.
    if (QTreeWidgetItem *topItem = m_dayItems.value(keyOf(*course).date()))
        scrollToItem(topItem, QAbstractItemView::PositionAtTop);
}

void CourseTreeWidget::clear()
{
    // Widgets are released while their items exist, and m_dayItems is emptied so that holdsGroup
    // turns down late reports. QTreeWidget::clear is not virtual, so a call through a QTreeWidget
    // pointer would skip this and leave dangling rows in m_dayItems.
    for (QTreeWidgetItem *topItem : qAsConst(m_dayItems))
        releaseGroupWidgets(topItem);
    m_dayItems.clear();
    m_builtCount = 0;
    QTreeWidget::clear();
}

} // namespace LS
