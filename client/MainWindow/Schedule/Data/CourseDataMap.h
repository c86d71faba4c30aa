#pragma once

#include "SortableDateString.h"

#include <QMap>
#include <QSharedPointer>
#include <QVector>

namespace LS {

class CourseInfoObject;

// Courses by day, as the data holders fill it and the course trees show it.
using CourseDayCourses = QVector<QSharedPointer<CourseInfoObject>>;
using CourseDataMap = QMap<SortableDateString, CourseDayCourses>;

} // namespace LS
