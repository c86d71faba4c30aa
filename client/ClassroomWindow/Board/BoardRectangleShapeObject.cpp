/*
 * Passes the rectangle it is built from to the base class and to the child rectangle item that
 * shows it.
 */
#include "BoardRectangleShapeObject.h"

#include <QGraphicsRectItem>

namespace LS {

BoardRectangleShapeObject::BoardRectangleShapeObject(BoardObjectLayer *layer)
    : BoardBoxShapeObject(layer), m_item(new QGraphicsRectItem(this))
{
    setBackingItem(m_item);
}

void BoardRectangleShapeObject::buildShape(const QRectF &rect)
{
    setShapeRect(rect);
    m_item->setRect(rect);
}

} // namespace LS
