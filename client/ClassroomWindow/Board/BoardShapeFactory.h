#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"

#include <QColor>

namespace LS {

class BoardObjectLayer;
class BoardShapeObject;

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

    // A new shape of the current kind with the current border, or null for a kind that
    // cannot be dragged out (polylines).
    static BoardShapeObject *createShape(BoardObjectLayer *layer);
    // The shape of a kind, as records and the recogniser name them; null for an unknown
    // kind.
    static BoardShapeObject *createShapeOfKind(int kind, BoardObjectLayer *layer);
    static void setCurrentShape(BoardShape shape);
    // The toolbar's mode defaults: red in the normal mode, blue otherwise.
    static void switchToMode(bool normal);
    static void reset();
};

} // namespace LS
