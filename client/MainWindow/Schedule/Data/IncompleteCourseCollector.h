#pragma once

#include "CourseDataMap.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

// The schedule's courses that the logged-in user teaches and that still have no
// courseware; their count is the mark on the navigation bar.
class IncompleteCourseCollector : public QObject
{
    Q_OBJECT
public:
    explicit IncompleteCourseCollector(QObject *parent = nullptr);

    static bool isIncomplete(const CourseInfoObject &course);

    bool tryAddIncompleteCourse(QSharedPointer<const CourseInfoObject> course);
    void reset(const CourseDataMap &map);
    void beginReset();
    void endReset();
    // The incomplete course with the smallest course id, or null.
    QSharedPointer<const CourseInfoObject> top() const;
    void clear();
    int count() const { return m_courses.size(); }

    void onCourseAdded(QSharedPointer<const CourseInfoObject> course);
    void onCourseDeleted(const QString &courseId);
    void onCourseUpdated(QSharedPointer<const CourseInfoObject> course);

signals:
    void incompleteCountChanged(int inc);
    void incompleteCourseReset(int inc);

private:
    QMap<QString, QSharedPointer<const CourseInfoObject>> m_courses;
};

} // namespace LS
