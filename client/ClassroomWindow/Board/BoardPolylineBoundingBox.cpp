/*
 * Builds two bands around a polyline by stroking its path: one gives the frame's rectangle and
 * path, the other, slightly wider, its hit shape. Both are recomputed from the object's current
 * polygon before the base class creates or synchronizes the frame, and after a vertex is dragged.
 * Control points follow the vertices by index.
 */
#include "BoardPolylineBoundingBox.h"

#include "ClassroomWindow/Board/BoardPolylineShapeObject.h"

#include <QCursor>

namespace LS {

BoardPolylineBoundingBox::BoardPolylineBoundingBox(BoardPolylineShapeObject *object)
    : BoardBoundingBox(object ? object->getVertexCount() : 0, object), m_polylineObject(object)
{
    for (QPainterPathStroker *stroker : {&m_boxStroker, &m_hitStroker}) {
        stroker->setCapStyle(Qt::SquareCap);
        stroker->setJoinStyle(Qt::MiterJoin);
    }
}

void BoardPolylineBoundingBox::refresh()
{
    if (!m_polylineObject)
        return;
    // With a border of 4 the bounding width is 4 + 20 = 24, so the frame is 24 wide and the hit
    // band 26, one more on each side; fractions are cut off.
    const int width = int(m_polylineObject->getBoundingWidth());
    m_boxStroker.setWidth(width);
    m_hitStroker.setWidth(width + 2);
    const QPolygonF polygon = m_polylineObject->getPolygon();
    QPainterPath path;
    if (m_polylineObject->isClosed()) {
        path.addPolygon(polygon);
        // addPolygon() leaves the path open, so the last edge needs this call.
        path.closeSubpath();
    } else if (!polygon.isEmpty()) {
        path.moveTo(polygon.first());
        for (int i = 1; i < polygon.size(); ++i)
            path.lineTo(polygon.at(i));
    }
    prepareGeometryChange();
    m_boxOutline = m_boxStroker.createStroke(path).simplified();
    m_hitOutline = m_hitStroker.createStroke(path).simplified();
}

void BoardPolylineBoundingBox::create()
{
    refresh();
    BoardBoundingBox::create();
}

void BoardPolylineBoundingBox::synchronize()
{
    refresh();
    BoardBoundingBox::synchronize();
}

QRectF BoardPolylineBoundingBox::getBoxRect() const
{
    return m_boxOutline.boundingRect();
}

QPainterPath BoardPolylineBoundingBox::getBoxPath() const
{
    return m_boxOutline;
}

QPainterPath BoardPolylineBoundingBox::shape() const
{
    return m_hitOutline;
}

void BoardPolylineBoundingBox::buildControlPoints(QVector<QRectF> &points)
{
    if (!m_polylineObject)
        return;
    const QPolygonF polygon = m_polylineObject->getPolygon();
    // Points and vertices must match one to one; otherwise they stay where they were.
    if (points.size() != polygon.size())
        return;
    for (int i = 0; i < polygon.size(); ++i)
        points[i] = controlPointAt(polygon.at(i));
}

void BoardPolylineBoundingBox::hoverControlPoint(int)
{
    setCursor(Qt::SizeAllCursor);
}

void BoardPolylineBoundingBox::adjustControlPoint(int index, const QPointF &point)
{
    if (!m_polylineObject)
        return;
    // This may move the object and shift all its vertices, so the outlines must be rebuilt from
    // the new polygon afterwards.
    m_polylineObject->adjustVertex(index, point);
    refresh();
}

} // namespace LS
