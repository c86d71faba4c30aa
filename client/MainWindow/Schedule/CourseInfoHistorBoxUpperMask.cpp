#include "CourseInfoHistorBoxUpperMask.h"

namespace LS {

CourseInfoHistorBoxUpperMask::CourseInfoHistorBoxUpperMask(QWidget *parent)
    : CourseInfoBoxUpperMask(parent)
{
}

void CourseInfoHistorBoxUpperMask::initStartBtn()
{
    createStartBtn(QStringLiteral("CourseInfoBoxUpperMask_replay"), QSize(42, 42));
}

void CourseInfoHistorBoxUpperMask::showEvent(QShowEvent *event)
{
    // The replay button has no text and no state to set up.
    QFrame::showEvent(event);
}

} // namespace LS
