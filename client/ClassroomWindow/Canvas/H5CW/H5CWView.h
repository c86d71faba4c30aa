#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"

namespace LS {

// A web courseware window.
class H5CWView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    H5CWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);

    // Loads the courseware's address into the page.
    virtual void loadCourseware();
};

} // namespace LS
