#pragma once

#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"

namespace LS {

// A PDF or word-processor document shown as pages on a board.
class PDFView : public CoursewareBaseWidget
{
    Q_OBJECT
public:
    PDFView(ClassMode mode, const CoursewareInfo &info, QWidget *parent);
};

} // namespace LS
