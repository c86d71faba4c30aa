#pragma once

#include "CoursePagedTreeWidget.h"

namespace LS {

// Past courses whose names contain a keyword, as the history search delivers them
// page by page. Each new keyword starts over from an empty tree.
class CoursePagedTreeWithFilter : public CoursePagedTreeWidget
{
    Q_OBJECT
public:
    explicit CoursePagedTreeWithFilter(QWidget *parent = nullptr);

    QString keyword() const { return m_keyword; }

public slots:
    void initTree() override;
    void filter(const QString &keyword) override;
    const CourseDataMap &getCourseMap() override;
    void createConnections() override;
    void slotDataModify(LS::CourseDataMap &courses) override;
    bool isFinal() override;
    bool getNextPage() override;
    const CourseDayCourses *getDateCourseByDate(const LS::SortableDateString &key) override;
    int getDistanceByDate(const LS::SortableDateString &key) override;

signals:
    void filterResultChanged(int count);

private slots:
    void onSearchResultEmpty();

private:
    QString m_keyword;
};

} // namespace LS
