#pragma once

#include "CourseTreeWidget.h"

namespace LS {

// The upcoming schedule narrowed to the courses whose names contain a keyword
// (letter case counts). A keyword that extends the previous one narrows the
// previous result; any other keyword searches the whole schedule again.
class CourseTreeWithFilter : public CourseTreeWidget
{
    Q_OBJECT
public:
    enum FilterState : int { FilterCleared = 1 };
    Q_ENUM(FilterState)

    explicit CourseTreeWithFilter(QWidget *parent = nullptr);

    const CourseDataMap &resultMap() const { return m_resultMap; }
    QString keyword() const { return m_keyword; }

    void filterAll(const QString &keyword);
    void filterBaseResult(const QString &keyword);

public slots:
    bool isEmpty() override;
    void filter(const QString &keyword) override;
    void buildTree(int count) override;
    void onNewCourseAdded(QSharedPointer<const LS::CourseInfoObject> course) override;
    void createConnections() override;
    void onCourseDeleted();

signals:
    void resultChanged(int count);
    void filterStateChanged(LS::CourseTreeWithFilter::FilterState state);

private:
    static bool matches(const CourseInfoObject &course, const QString &keyword);
    // Searches the whole schedule again for the keyword and shows the first days.
    void refilter();

    CourseDataMap m_resultMap;
    QString m_keyword;
};

} // namespace LS
