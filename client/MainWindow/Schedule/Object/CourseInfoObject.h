#pragma once

#include "Http/Course/CourseInfo.h"

#include <QObject>

namespace LS {

// One course of the schedule, shared by everything that shows or follows it.
class CourseInfoObject : public QObject
{
    Q_OBJECT
public:
    explicit CourseInfoObject(const CourseInfo &info) : m_info(info) {}

    const CourseInfo &info() const { return m_info; }
    void updateData(const CourseInfo &info) { m_info = info; }

private:
    CourseInfo m_info;
};

} // namespace LS
