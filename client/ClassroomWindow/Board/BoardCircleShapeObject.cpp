/*
 * Draws the board's ellipse with a single child item, which the base class gets as its backing
 * item and buildShape resizes.
 */
#include "BoardCircleShapeObject.h"

#include <QGraphicsEllipseItem>

namespace LS {

BoardCircleShapeObject::BoardCircleShapeObject(BoardObjectLayer *layer)
    : BoardBoxShapeObject(layer), m_item(new QGraphicsEllipseItem(this))
{
    setBackingItem(m_item);
}

void BoardCircleShapeObject::buildShape(const QRectF &rect)
{
    setShapeRect(rect);
    m_item->setRect(rect);
}

} // namespace LS
