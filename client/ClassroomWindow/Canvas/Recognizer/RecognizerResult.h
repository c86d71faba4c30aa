#pragma once

#include <QPointF>
#include <QVector>

namespace LS {

// The recogniser's answer for one stroke: a board shape kind (or a sticker kind above
// 99), -1 for none, and the shape's vertices in the stroke's own coordinates.
struct RecognizerResult
{
    int type = -1;
    QVector<QPointF> vertices;
};

} // namespace LS
