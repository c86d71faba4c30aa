/*
 * Frames an object without offering control points: the methods for them are empty. The rectangle
 * is not stored but read from the object each time, so synchronize must announce the change to Qt
 * before the base class updates.
 */
#include "BoardStaticBoundingBox.h"

#include "ClassroomWindow/Board/BoardStandardObject.h"

namespace LS {

BoardStaticBoundingBox::BoardStaticBoundingBox(BoardStandardObject *object)
    : BoardBoundingBox(0, object)
{
    m_stroker.setWidth(2);
    m_stroker.setCapStyle(Qt::SquareCap);
    m_stroker.setJoinStyle(Qt::MiterJoin);
}

void BoardStaticBoundingBox::synchronize()
{
    prepareGeometryChange();
    BoardBoundingBox::synchronize();
}

QRectF BoardStaticBoundingBox::getBoxRect() const
{
    const BoardStandardObject *object = getObject();
    return object ? object->rect() : QRectF();
}

QPainterPath BoardStaticBoundingBox::getBoxPath() const
{
    return QPainterPath();
}

QPainterPath BoardStaticBoundingBox::shape() const
{
    QPainterPath outline;
    outline.addRect(getBoxRect());
    // Only a band along the edge belongs to the shape, so the inside is left to the object. The
    // pen of 2 is centred on the outline: a 100 by 40 rectangle gives a band from 1 outside to 1
    // inside.
    return m_stroker.createStroke(outline);
}

void BoardStaticBoundingBox::buildControlPoints(QVector<QRectF> &) {}

void BoardStaticBoundingBox::hoverControlPoint(int) {}

void BoardStaticBoundingBox::adjustControlPoint(int, const QPointF &) {}

} // namespace LS
