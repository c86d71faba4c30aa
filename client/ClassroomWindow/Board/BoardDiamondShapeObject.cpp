/*
 * Gives the diamond its outline: the midpoints of the rectangle's four sides, clockwise on screen
 * from the top.
 */
#include "BoardDiamondShapeObject.h"

namespace LS {

QPolygonF BoardDiamondShapeObject::buildShapeVertexes(const QRectF &rect) const
{
    const QPointF center = rect.center();
    return QPolygonF({QPointF(center.x(), rect.top()), QPointF(rect.right(), center.y()),
                      QPointF(center.x(), rect.bottom()), QPointF(rect.left(), center.y())});
}

} // namespace LS
