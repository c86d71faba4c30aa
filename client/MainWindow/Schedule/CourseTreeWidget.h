#pragma once

#include "MainWindow/Schedule/Data/CourseDataMap.h"

#include <QHash>
#include <QTreeWidget>

namespace LS {

class CourseInfoObject;
class CourseTreeContentItemWidget;

// The upcoming schedule by day: each day is a header row with the day's cards in
// one row below it. Days are built lazily, a few at first and one more each time
// the list is scrolled to its end, and the tree follows courses as they come and
// go.
class CourseTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CourseTreeWidget(QWidget *parent = nullptr);

    void jumpTo(QSharedPointer<const CourseInfoObject> course);
    // Removes every day group.
    void clear();

    int builtCount() const { return m_builtCount; }
    QTreeWidgetItem *dayItem(const QString &date) const { return m_dayItems.value(date); }
    CourseTreeContentItemWidget *contentWidget(const QString &date) const;

public slots:
    virtual void buildAll();
    virtual void initTree();
    virtual bool isEmpty();
    virtual void filter(const QString &keyword);
    virtual const CourseDataMap &getCourseMap();
    virtual void onVerScrollBarMoved();
    virtual void buildTree(int count);
    virtual void onNewCourseAdded(QSharedPointer<const LS::CourseInfoObject> course);
    virtual void createConnections();
    virtual int getCourseKind();

protected slots:
    void slotContentWidgetDestory(QTreeWidgetItem *topItem, LS::SortableDateString key);

protected:
    void wheelEvent(QWheelEvent *event) override;

    // Builds the day's group at index (after the built groups when below 0); a group
    // that follows its cards tells the tree when it shrinks or empties.
    void createNewItemGroup(const SortableDateString &key,
                            const CourseDayCourses &courses,
                            int index,
                            bool followCards = true);
    CourseTreeContentItemWidget *createContentWidget(QTreeWidgetItem *topItem,
                                                     const SortableDateString &key,
                                                     const CourseDayCourses &courses,
                                                     bool followCards = true);
    // Puts a new content widget in place of the day's old one, which goes later.
    void replaceContentWidget(QTreeWidgetItem *topItem,
                              const SortableDateString &key,
                              const CourseDayCourses &courses);
    void courseDateNotExists(const SortableDateString &key);
    void removeMapEmptyItem(const SortableDateString &key);
    // The day's header and cards go with deferred deletion: the tree may be inside
    // one of their signals.
    void releaseGroupWidgets(QTreeWidgetItem *topItem);
    SortableDateString keyOf(const CourseInfoObject &course);

    QHash<QString, QTreeWidgetItem *> m_dayItems;
    int m_builtCount = 0;

private:
    bool holdsGroup(QTreeWidgetItem *topItem, const SortableDateString &key) const;
    void relayoutGroup(QTreeWidgetItem *topItem, const SortableDateString &key);
};

} // namespace LS
