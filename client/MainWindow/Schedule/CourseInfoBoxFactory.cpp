/*
 * Creates one of two card classes and initialises it with the course before returning it.
 */
#include "CourseInfoBoxFactory.h"

#include "CourseInfoBoxWidget.h"
#include "CourseInfoHistoryBoxWidget.h"

namespace LS {

CourseInfoBoxWidget *CourseInfoBoxFactory::createInfoBoxByKind(
    QSharedPointer<const CourseInfoObject> course, int kind, QWidget *parent)
{
    // The kind is tested by bit, so 3 gives a history card just as 2 does.
    CourseInfoBoxWidget *box = (kind & HistoryBox) ? new CourseInfoHistoryBoxWidget(parent)
                                                   : new CourseInfoBoxWidget(parent);
    box->initByCourseInfo(course);
    return box;
}

} // namespace LS
