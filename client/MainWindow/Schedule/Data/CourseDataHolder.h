#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace LS {

class CourseInfoObject;

// Process-wide holder of the schedule's courses; announces the courses that
// pushes add or change.
class CourseDataHolder : public QObject
{
    Q_OBJECT
public:
    static CourseDataHolder *getInstance();

signals:
    void courseAdded(QSharedPointer<LS::CourseInfoObject> obj);
    void courseUpdated(QSharedPointer<const LS::CourseInfoObject> obj);
    void courseMateUpdated(QString oldOriginUrl, QSharedPointer<const LS::CourseInfoObject> obj);

private:
    CourseDataHolder() = default;
};

} // namespace LS
