#include "H5OperableCourseware.h"

namespace LS {

H5OperableCourseware::H5OperableCourseware(ClassMode mode,
                                           const CoursewareInfo &info,
                                           QWidget *parent)
    : H5CWView(mode, info, parent)
{
}

} // namespace LS
