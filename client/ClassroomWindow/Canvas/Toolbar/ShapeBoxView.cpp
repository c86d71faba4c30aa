/*
 * Loads the shape scene and reports each of its four choices twice, with the box left open.
 */
#include "ClassroomWindow/Canvas/Toolbar/ShapeBoxView.h"

namespace LS {

ShapeBoxView::ShapeBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/ShapeBoxView.qml"), anchor, parent)
{
    for (const char *signature :
         {"shapeChosen(int)", "widthChosen(int)", "styleChosen(int)", "colorChosen(QColor)"}) {
        // Connected first, so chosen() goes out first; it takes no arguments, and Qt drops those
        // of the root's signal.
        connectRoot(signature, this, "chosen()");
        forwardRoot(signature);
    }
}

} // namespace LS
