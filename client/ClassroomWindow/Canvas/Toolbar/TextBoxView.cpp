/*
 * Loads the text scene and passes its size and colour choices on without closing the box.
 */
#include "ClassroomWindow/Canvas/Toolbar/TextBoxView.h"

namespace LS {

TextBoxView::TextBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/TextBoxView.qml"), anchor, parent)
{
    forwardRoot("sizeChosen(int)");
    forwardRoot("colorChosen(QColor)");
}

} // namespace LS
