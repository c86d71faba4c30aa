#pragma once

#include "CourseTreeWidget.h"

namespace LS {

class CourseTreeLoadingItemWidget;

// Past courses by day, as the history delivers them page by page: every day held
// is built at once, a loading row closes the list while pages remain, and the next
// page is asked for when the list is scrolled near its end.
class CoursePagedTreeWidget : public CourseTreeWidget
{
    Q_OBJECT
public:
    explicit CoursePagedTreeWidget(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    void addLoadingItem();
    void rmLoadingItem();
    void startLoadingMovie();
    void buildTreeByIncrement(const CourseDataMap &delta);
    // The loading row's widget, null while there is none.
    CourseTreeLoadingItemWidget *loadingItemWidget() const;

public slots:
    void buildAll() override;
    void initTree() override;
    const CourseDataMap &getCourseMap() override;
    void onVerScrollBarMoved() override;
    void createConnections() override;
    int getCourseKind() override;

    virtual void slotDataModify(LS::CourseDataMap &courses);
    virtual bool isFinal();
    virtual bool getNextPage();
    virtual const CourseDayCourses *getDateCourseByDate(const LS::SortableDateString &key);
    virtual int getDistanceByDate(const LS::SortableDateString &key);

    void onNetError();

private slots:
    void onRefreshDone();

protected:
    // True from asking for a page until it, or a failure, arrives.
    bool m_loading = false;
};

} // namespace LS
