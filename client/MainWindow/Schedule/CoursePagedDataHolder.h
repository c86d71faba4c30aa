#pragma once

#include <QJsonObject>
#include <QObject>

namespace LS {

// Paged history of past courses; push notices make it reload.
class CoursePagedDataHolder : public QObject
{
    Q_OBJECT
public:
    explicit CoursePagedDataHolder(QObject *parent = nullptr);

public slots:
    void slotCourseUpdated(int id, const QJsonObject &obj);
    void slotCourseDeleted(int id, const QJsonObject &obj);
    void slotListUpdated();
};

} // namespace LS
