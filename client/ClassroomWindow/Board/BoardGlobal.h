#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QColor;
class QGraphicsSceneMouseEvent;
class QPointF;
class QWidget;
QT_END_NAMESPACE

namespace LS {

// Colour codes as they travel in graph events and object records.
enum BoardColor {
    BoardColorBlack = 0,
    BoardColorRed = 1,
    BoardColorBlue = 2,
    BoardColorDark = 3,
    BoardColorGreen = 4,
    BoardColorPurple = 5,
};

// The kinds of media a board takes.
enum BoardMultimedia {
    BoardMultimediaAudio = 1,
    BoardMultimediaVideo = 2,
};

// The board tool.
enum BoardAction {
    BoardActionNone = 0,
    BoardActionSelect = 1,
    BoardActionEraser = 2,
    BoardActionPointer = 3,
    BoardActionText = 11,
    BoardActionShape = 12,
    BoardActionPen = 13,
};

// Shape kinds, shared by shape records and the recogniser's answers.
enum BoardShape {
    BoardShapeLine = 1,
    BoardShapeArrow = 2,
    BoardShapeCircle = 3,
    BoardShapeRectangle = 4,
    BoardShapeTriangle = 5,
    BoardShapeDiamond = 6,
    BoardShapeClosedPolyline = 51,
    BoardShapeOpenPolyline = 52,
};

// Colour of a code; unknown codes draw black.
QColor castToColor(int code);
// Code of a colour, compared with its alpha; any other colour is code 0.
BoardColor castFromColor(const QColor &color);
// Pixel width (2, 4, 8, 14) to its width code (1 to 4); anything else is 0.
int castToStandard(int width);
// Width code to pixel width; anything else is 0.
int castFromStandard(int code);
// A pen-sample width as the signed byte of a write event (12.5 steps per unit; wraps).
qint8 penWidthToSend(double width);
double penDataWidthToReal(qint8 value);
// Keeps a drag at least 10 pixels inside the visible part of the board view that the
// event came from; an event that did not come from a board view is left as it is.
QGraphicsSceneMouseEvent *trimMouseEvent(QGraphicsSceneMouseEvent *event);
// The same for one scene position of an event that came from `widget`.
QPointF trimScenePosition(const QWidget *widget, const QPointF &position);

} // namespace LS
