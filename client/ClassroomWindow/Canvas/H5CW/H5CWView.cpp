#include "H5CWView.h"

namespace LS {

H5CWView::H5CWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
}

void H5CWView::loadCourseware() {}

} // namespace LS
