/*
 * Builds a course object from the given info and logs its destruction.
 */
#include "CourseInfoObject.h"

#include "Http/Course/CourseResponse.h"

#include <QDebug>

namespace LS {

CourseInfoObject::CourseInfoObject(const CourseInfo &info) : m_info(info) {}

CourseInfoObject::~CourseInfoObject()
{
    qDebug() << "destroy CourseInfoObject";
}

} // namespace LS
