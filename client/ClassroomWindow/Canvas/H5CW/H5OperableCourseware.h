#pragma once

#include "ClassroomWindow/Canvas/H5CW/H5CWView.h"

namespace LS {

// The web courseware the canvas opens: a page the teacher drives and others follow.
class H5OperableCourseware : public H5CWView
{
    Q_OBJECT
public:
    H5OperableCourseware(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
};

} // namespace LS
