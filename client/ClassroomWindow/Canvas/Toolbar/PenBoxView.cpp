/*
 * Loads the pen scene and passes its width and colour choices on without closing the box.
 */
#include "ClassroomWindow/Canvas/Toolbar/PenBoxView.h"

namespace LS {

PenBoxView::PenBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/PenBoxView.qml"), anchor, parent)
{
    forwardRoot("widthChosen(int)");
    forwardRoot("colorChosen(QColor)");
}

} // namespace LS
