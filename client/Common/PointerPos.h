#pragma once

#include <QPoint>
#include <QPointF>

#include <cmath>

namespace LS {

// Mouse events carry fractional positions on high-density screens; the floating
// widgets work in whole pixels, rounding halves away from zero on both sides of 0.
inline QPoint roundedPointerPos(const QPointF &pos)
{
    return QPoint(int(std::lround(pos.x())), int(std::lround(pos.y())));
}

} // namespace LS
