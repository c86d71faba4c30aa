#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"

namespace LS {

// A whiteboard courseware window.
class BoardCWView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    BoardCWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
};

} // namespace LS
