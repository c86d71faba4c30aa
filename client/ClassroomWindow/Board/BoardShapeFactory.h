#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"

#include <QColor>

namespace LS {

// The shape tool's settings for the next new shape. The main toolbar's shape picker
// writes them; the board reads them when a shape is drawn.
class BoardShapeFactory
{
public:
    // Border width in pixels.
    static int width;
    static BoardShape shape;
    // 1 solid, anything else dashed.
    static int style;
    static QColor color;

    static void setCurrentShape(BoardShape shape);
    // The toolbar's mode defaults: red in the normal mode, blue otherwise.
    static void switchToMode(bool normal);
    static void reset();
};

} // namespace LS
