#pragma once

#include "Http/Course/SupervisionCourseInfo.h"

#include <QList>
#include <QObject>

namespace LS {

// The running classes that the supervision pages show.
class SupervisionPageManager : public QObject
{
    Q_OBJECT
public:
    explicit SupervisionPageManager(QObject *parent = nullptr);

    QList<SupervisionCourseInfo> courses() const { return m_courses; }

public slots:
    void onCourseStarted(const LS::SupervisionCourseInfo &info);
    void onCourseFinished(const LS::SupervisionCourseInfo &info);

private:
    QList<SupervisionCourseInfo> m_courses;
};

} // namespace LS
