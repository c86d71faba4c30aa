/*
 * Keeps a polyline's vertices relative to the item's position, with their top-left corner at the
 * origin, and draws them with the border pen. setPoints() takes points in the parent's coordinates
 * and getPoints() gives them back that way. Once a bounding box exists, it supplies the object's
 * bounds and shape.
 */
#include "BoardPolylineShapeObject.h"

#include "ClassroomWindow/Board/BoardPolylineBoundingBox.h"

#include <QPainter>

namespace LS {
namespace {

const qreal kBandExtra = 20;

} // namespace

BoardPolylineShapeObject::BoardPolylineShapeObject(bool closed, BoardObjectLayer *layer)
    : BoardShapeObject(layer), m_closed(closed)
{
}

QRectF BoardPolylineShapeObject::rect() const
{
    if (BoardBoundingBox *box = getBoundingBox())
        return box->getBoxRect();
    return m_polygon.boundingRect();
}

QPainterPath BoardPolylineShapeObject::shape() const
{
    if (BoardBoundingBox *box = getBoundingBox())
        return box->getBoxPath();
    return BoardShapeObject::shape();
}

void BoardPolylineShapeObject::draw(QPainter *painter)
{
    if (!painter)
        return;
    painter->setPen(m_pen);
    painter->setBrush(Qt::NoBrush);
    if (m_closed)
        painter->drawPolygon(m_polygon, Qt::OddEvenFill);
    else
        painter->drawPolyline(m_polygon);
}

void BoardPolylineShapeObject::prepareBorderPen(const QPen &pen)
{
    m_pen = pen;
    update();
}

qreal BoardPolylineShapeObject::getBoundingWidth() const
{
    return getBorderWidth() + kBandExtra;
}

BoardBoundingBox *BoardPolylineShapeObject::createBoundingBox()
{
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    // The object and its children are now clipped to shape(), which is the frame's band once the
    // frame exists.
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
    return new BoardPolylineBoundingBox(this);
}

QVector<QPointF> BoardPolylineShapeObject::getPoints() const
{
    return m_polygon.translated(pos());
}

void BoardPolylineShapeObject::setPoints(const QVector<QPointF> &points)
{
    m_polygon = QPolygonF(points);
    prepareGeometryChange();
    // Points (10, 20) and (30, 50) give the position (10, 20) and the vertices (0, 0) and (20,
    // 30).
    const QPointF corner = m_polygon.boundingRect().topLeft();
    setPos(corner);
    m_polygon.translate(-corner);
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    else
        buildBoundingBox();
}

void BoardPolylineShapeObject::adjustVertex(int index, const QPointF &point)
{
    prepareGeometryChange();
    if (index < 0 || index >= m_polygon.size())
        return;
    m_polygon[index] = point;
    normalizeVertices();
    update();
}

void BoardPolylineShapeObject::normalizeVertices()
{
    // With vertices (0, 0) and (20, 30), dragging the first to (-5, 4) shifts the position by (-5,
    // 4) and leaves (0, 0) and (25, 26), so the other vertex stays put on the board.
    const QPointF corner = m_polygon.boundingRect().topLeft();
    setPos(pos() + corner);
    m_polygon.translate(-corner);
}

} // namespace LS
