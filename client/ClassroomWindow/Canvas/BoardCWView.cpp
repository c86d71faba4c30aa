#include "BoardCWView.h"

namespace LS {

BoardCWView::BoardCWView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
    : CoursewareBaseWidget(mode, info, parent)
{
}

} // namespace LS
