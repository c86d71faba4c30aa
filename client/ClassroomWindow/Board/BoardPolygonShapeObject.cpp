/*
 * Sets a child polygon item to the vertices that the subclass derives from the rectangle, each
 * time the shape is built.
 */
#include "BoardPolygonShapeObject.h"

#include <QGraphicsPolygonItem>

namespace LS {

BoardPolygonShapeObject::BoardPolygonShapeObject(BoardObjectLayer *layer)
    : BoardBoxShapeObject(layer), m_item(new QGraphicsPolygonItem(this))
{
    setBackingItem(m_item);
}

void BoardPolygonShapeObject::buildShape(const QRectF &rect)
{
    setShapeRect(rect);
    m_item->setPolygon(buildShapeVertexes(rect));
}

} // namespace LS
