/*
 * Builds an upright isosceles triangle, its apex centred on the rectangle's top edge.
 */
#include "BoardTriangleShapeObject.h"

namespace LS {

QPolygonF BoardTriangleShapeObject::buildShapeVertexes(const QRectF &rect) const
{
    return QPolygonF(
        {QPointF(rect.x() + rect.width() / 2, rect.y()), rect.bottomLeft(), rect.bottomRight()});
}

} // namespace LS
