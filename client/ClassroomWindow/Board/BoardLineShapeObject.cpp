/*
 * Holds a line in a child item, built by dragging the mouse or from two given points. Either way
 * the object moves to the top-left of the two ends, the line is stored relative to it, and the
 * frame is built. From then on the frame's resizing signal feeds its line back into the child
 * item.
 */
#include "BoardLineShapeObject.h"

#include "ClassroomWindow/Board/BoardLinearBoundingBox.h"

#include <QGraphicsLineItem>
#include <QGraphicsSceneMouseEvent>

namespace LS {
namespace {

const QPointF kUnset(-1, -1);
const qreal kBandExtra = 20;

QPointF topLeftOf(const QPointF &a, const QPointF &b)
{
    return QPointF(qMin(a.x(), b.x()), qMin(a.y(), b.y()));
}

} // namespace

BoardLineShapeObject::BoardLineShapeObject(BoardObjectLayer *layer)
    : BoardShapeObject(layer), m_lineItem(new QGraphicsLineItem(this))
{
    setFlag(ItemHasNoContents);
}

QRectF BoardLineShapeObject::rect() const
{
    return m_lineItem ? m_lineItem->boundingRect() : QRectF();
}

void BoardLineShapeObject::draw(QPainter *) {}

void BoardLineShapeObject::prepareBorderPen(const QPen &pen)
{
    if (m_lineItem)
        m_lineItem->setPen(pen);
}

QLineF BoardLineShapeObject::getLine() const
{
    return m_lineItem ? m_lineItem->line() : QLineF();
}

QPointF BoardLineShapeObject::getStartPoint() const
{
    return m_lineItem ? m_lineItem->line().p1() : QPointF(0, 0);
}

QPointF BoardLineShapeObject::getEndPoint() const
{
    return m_lineItem ? m_lineItem->line().p2() : QPointF(0, 0);
}

qreal BoardLineShapeObject::getBoundingWidth() const
{
    // A border 4 wide gives a band of 24, so a thin line can still be grabbed.
    return getBorderWidth() + kBandExtra;
}

void BoardLineShapeObject::buildLine(const QLineF &line)
{
    if (m_lineItem)
        m_lineItem->setLine(line);
}

QPainterPath BoardLineShapeObject::shape() const
{
    // Once there is a frame, its band replaces the thin line's own shape, for hits and for the
    // clipping set in createBoundingBox().
    if (BoardBoundingBox *box = getBoundingBox())
        return box->getBoxPath();
    return m_lineItem ? m_lineItem->shape() : QPainterPath();
}

BoardBoundingBox *BoardLineShapeObject::createBoundingBox()
{
    // Returning the frame already there keeps the signals from being connected twice.
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    // The line and its head are clipped to the frame's band.
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
    auto *box = new BoardLinearBoundingBox(this);
    connect(box, &BoardBoundingBox::resizing, this, &BoardLineShapeObject::onBoundingBoxResizing);
    connect(box, &BoardBoundingBox::resized, this, &BoardLineShapeObject::onBoundingBoxResized);
    return box;
}

void BoardLineShapeObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardLinearBoundingBox *>(getBoundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    // Only the line is copied: the frame's adjustControlPoint() moves the object itself.
    buildLine(box->getLine());
}

void BoardLineShapeObject::onBoundingBoxResized() {}

QVector<QPointF> BoardLineShapeObject::getPoints() const
{
    return {pos() + getStartPoint(), pos() + getEndPoint()};
}

void BoardLineShapeObject::setPoints(const QVector<QPointF> &points)
{
    if (points.size() != 2)
        return;
    prepareGeometryChange();
    // Ends (30, 10) and (10, 40) give the corner (10, 10) and a line from (20, 0) to (0, 30);
    // getPoints() adds the position back.
    const QPointF corner = topLeftOf(points.at(0), points.at(1));
    setPos(corner);
    buildLine(QLineF(points.at(0) - corner, points.at(1) - corner));
    // The line must be built by now, since the frame reads it from this object when it
    // synchronizes.
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    else
        buildBoundingBox();
}

bool BoardLineShapeObject::isUnset(const QPointF &point)
{
    // qFuzzyCompare() is relative to the values' size, which works for -1 but would not for a
    // marker of 0.
    return qFuzzyCompare(point.x(), kUnset.x()) && qFuzzyCompare(point.y(), kUnset.y());
}

void BoardLineShapeObject::handleMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event)
        m_dragStart = transformToScaled(event->scenePos());
}

void BoardLineShapeObject::handleMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event || isUnset(m_dragStart))
        return;
    m_dragEnd = transformToScaled(event->scenePos());
    prepareGeometryChange();
    // During the drag the line takes the layer's coordinates as they are; the position is set only
    // on release.
    buildLine(QLineF(m_dragStart, m_dragEnd));
}

void BoardLineShapeObject::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    // A press without a move leaves no end point, so nothing is created.
    if (isUnset(m_dragStart) || isUnset(m_dragEnd))
        return;
    const QPointF corner = topLeftOf(m_dragStart, m_dragEnd);
    setPos(corner);
    buildLine(QLineF(m_dragStart - corner, m_dragEnd - corner));
    buildBoundingBox();
    // Cleared before created() is emitted, so that its receivers find the drag over, and later
    // moves are ignored until the next press.
    m_dragStart = kUnset;
    m_dragEnd = kUnset;
    emit created();
}

} // namespace LS
