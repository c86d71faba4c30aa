/*
 * Frames a line with a band stroked along it and edits its two ends. refresh() copies the line
 * from the object, and the outlines are stroked from that copy. Dragging a control point changes
 * only the copy and the object's position; the object fetches the new line through getLine().
 */
#include "BoardLinearBoundingBox.h"

#include "ClassroomWindow/Board/BoardLineShapeObject.h"

#include <QCursor>

namespace LS {

BoardLinearBoundingBox::BoardLinearBoundingBox(BoardLineShapeObject *object)
    : BoardBoundingBox(2, object), m_lineObject(object)
{
}

void BoardLinearBoundingBox::refresh()
{
    if (!m_lineObject)
        return;
    const QLineF line = m_lineObject->getLine();
    m_start = line.p1();
    m_end = line.p2();
    buildOutlines();
}

void BoardLinearBoundingBox::buildOutlines()
{
    const qreal width = m_lineObject ? m_lineObject->getBoundingWidth() : 0;
    m_boxStroker.setWidth(width);
    // The band that takes hits reaches 1 further on each side than the one shown.
    m_hitStroker.setWidth(width + 2);
    QPainterPath path(m_start);
    path.lineTo(m_end);
    // Has to precede the new outlines, as getBoxRect() and shape() answer from them.
    prepareGeometryChange();
    m_boxOutline = m_boxStroker.createStroke(path);
    m_hitOutline = m_hitStroker.createStroke(path);
}

void BoardLinearBoundingBox::create()
{
    // The ends and outlines must be current before the base class works with them.
    refresh();
    BoardBoundingBox::create();
}

void BoardLinearBoundingBox::synchronize()
{
    refresh();
    BoardBoundingBox::synchronize();
}

QRectF BoardLinearBoundingBox::getBoxRect() const
{
    return m_boxOutline.boundingRect();
}

QPainterPath BoardLinearBoundingBox::getBoxPath() const
{
    return m_boxOutline;
}

QPainterPath BoardLinearBoundingBox::shape() const
{
    return m_hitOutline;
}

void BoardLinearBoundingBox::buildControlPoints(QVector<QRectF> &points)
{
    if (points.size() < 2)
        return;
    points[0] = controlPointAt(m_start);
    points[1] = controlPointAt(m_end);
}

void BoardLinearBoundingBox::hoverControlPoint(int)
{
    setCursor(Qt::SizeAllCursor);
}

void BoardLinearBoundingBox::adjustControlPoint(int index, const QPointF &point)
{
    if (index == 0)
        m_start = point;
    else if (index == 1)
        m_end = point;
    else
        return;
    // The line's own coordinates stay non-negative: the object moves instead.
    const QPointF corner(qMin(m_start.x(), m_end.x()), qMin(m_start.y(), m_end.y()));
    if (BoardStandardObject *object = getObject())
        object->setPos(object->pos() + corner);
    // Taking off what the position gained keeps the other end in place. With a line from (0, 0) to
    // (100, 50), dragging the start to (-10, 20) moves the object by (-10, 20) and leaves a line
    // from (0, 0) to (110, 30).
    m_start -= corner;
    m_end -= corner;
    buildOutlines();
}

} // namespace LS
