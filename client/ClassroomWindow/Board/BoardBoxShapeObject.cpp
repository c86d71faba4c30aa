/*
 * Handles shapes that are defined by a rectangle and drawn by a backing graphics item. A press
 * starts a drag, moves rebuild the shape between the start and the pointer, and a release
 * normalizes it, builds its frame and emits created(). Later the frame's resizing() signal drives
 * the same buildShape(), as does setPoints() for a rectangle given by its two corners. Positions
 * are kept so that the item's origin is the rectangle's top left corner once it is normalized.
 */
#include "BoardBoxShapeObject.h"

#include "ClassroomWindow/Board/BoardRectangularBoundingBox.h"
#include "ClassroomWindow/Board/BoardView.h"

#include <QAbstractGraphicsShapeItem>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainterPathStroker>
#include <QtMath>

namespace LS {
namespace {

// The guide shows within 50 units of the diagonal; within 15 the box snaps onto it.
const qreal kGuideDistance = 50;
const qreal kSnapDistance = 15;
const qreal kMarkerRadius = 8;
const qreal kHitBandExtra = 50;

// Foot of the perpendicular from the point onto the infinite line.
QPointF footOnLine(const QPointF &point, const QLineF &line)
{
    // Projects the point onto the direction: for (120, 80) and a line from (0,0) to (100,100), t
    // is 20000 / 20000 = 1 and the foot is (100, 100). A line without length would divide by zero,
    // so its start is returned.
    const QPointF direction = line.p2() - line.p1();
    const qreal lengthSquared = QPointF::dotProduct(direction, direction);
    if (lengthSquared <= 0)
        return line.p1();
    const qreal t = QPointF::dotProduct(point - line.p1(), direction) / lengthSquared;
    return line.p1() + t * direction;
}

} // namespace

BoardBoxShapeObject::BoardBoxShapeObject(BoardObjectLayer *layer) : BoardShapeObject(layer) {}

BoardBoxShapeObject::~BoardBoxShapeObject() = default;

void BoardBoxShapeObject::setBackingItem(QAbstractGraphicsShapeItem *item)
{
    // Extent, hit area and border pen go through this item; until it is set, rect() and shape()
    // are empty.
    m_backingItem = item;
}

QRectF BoardBoxShapeObject::rect() const
{
    return m_backingItem ? m_backingItem->boundingRect() : QRectF();
}

// Nothing to paint here, as the backing item is a graphics item that paints itself.
void BoardBoxShapeObject::draw(QPainter *) {}

QPainterPath BoardBoxShapeObject::shape() const
{
    if (!m_backingItem)
        return QPainterPath();
    QPainterPath outline = m_backingItem->shape();
    // Closes the path so that the last edge gets a hit band too.
    outline.closeSubpath();
    QPainterPathStroker stroker;
    // The hit area is a band along the outline, not the inside: a border of 4 gives a band of 54,
    // about 27 to either side. The middle of a large box therefore lets clicks through to what
    // lies below.
    stroker.setWidth(getBorderWidth() + kHitBandExtra);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    return stroker.createStroke(outline);
}

void BoardBoxShapeObject::prepareBorderPen(const QPen &pen)
{
    if (m_backingItem)
        m_backingItem->setPen(pen);
}

QPointF BoardBoxShapeObject::getBorderWidthOffset() const
{
    // Integer division: a border of 5 gives an offset of 2.
    const int offset = getBorderWidth() / 2;
    return QPointF(offset, offset);
}

BoardBoundingBox *BoardBoxShapeObject::createBoundingBox()
{
    // An existing frame is returned as it is, so its signals are not connected twice.
    if (BoardBoundingBox *box = getBoundingBox())
        return box;
    auto *box = new BoardRectangularBoundingBox(BoardRectangularBoundingBox::Eight, this);
    connect(box, &BoardBoundingBox::resizing, this, &BoardBoxShapeObject::onBoundingBoxResizing);
    connect(box, &BoardBoundingBox::resized, this, &BoardBoxShapeObject::onBoundingBoxResized);
    return box;
}

void BoardBoxShapeObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(getBoundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    // The frame holds the drawn extent, ink included; the shape's own rectangle lies half
    // a border inside it, so that the edges that are not dragged stay where they are.
    const QPointF offset = getBorderWidthOffset();
    // With a border of 4, a frame from (0,0) to (100,60) gives a shape from (2,2) to (98,58).
    buildShape(box->getRect().adjusted(offset.x(), offset.y(), -offset.x(), -offset.y()));
}

void BoardBoxShapeObject::onBoundingBoxResized() {}

QVector<QPointF> BoardBoxShapeObject::getPoints() const
{
    // Without a rectangular frame the list is empty, so callers must not index it unchecked.
    if (!qobject_cast<BoardRectangularBoundingBox *>(getBoundingBox()))
        return {};
    return {pos() + m_shapeRect.topLeft(), pos() + m_shapeRect.bottomRight()};
}

void BoardBoxShapeObject::setPoints(const QVector<QPointF> &points)
{
    if (points.size() != 2)
        return;
    prepareGeometryChange();
    // The same rectangle as the sender drew: its corners are the points.
    setPos(points.at(0));
    // Points (10,20) and (110,70) put the item at (10,20) with a rectangle of 100 by 50 at its own
    // origin.
    buildShape(QRectF(QPointF(0, 0), QSizeF(points.at(1).x() - points.at(0).x(),
                                            points.at(1).y() - points.at(0).y())));
    if (BoardBoundingBox *box = getBoundingBox())
        box->synchronize();
    else
        buildBoundingBox();
}

void BoardBoxShapeObject::normalize()
{
    prepareGeometryChange();
    if (!m_backingItem)
        return;
    // Moves the origin to the rectangle's corner and the rectangle back by as much, so nothing
    // shifts on the board: position (0,0) with a corner at (30,40) becomes position (30,40) with a
    // corner at (0,0). The position has to be set first, while m_shapeRect still holds the old
    // corner.
    setPos(pos() + m_shapeRect.topLeft());
    buildShape(QRectF(QPointF(0, 0), m_shapeRect.size()));
}

void BoardBoxShapeObject::handleMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    const QPointF start = transformToScaled(event->scenePos());
    m_dragStart.reset(new QPointF(start));
    // Tells a plain click from a drag; the release creates no shape for a click.
    m_dragMoved = false;

    // Without a view the guide is still one unit long, which is enough to give footOnLine() a
    // direction.
    qreal right = start.x() + 1;
    if (BoardView *view = getBoardView())
        right = transformToScaled(QRectF(QPointF(0, 0), QSizeF(view->size()))).right();
    // Equal steps in x and y make the guide the diagonal of a square: from (100,50) with the right
    // edge at 900 it runs to (900,850).
    m_guideLine =
        new QGraphicsLineItem(QLineF(start, QPointF(right, start.y() + (right - start.x()))), this);
    m_guideLine->setPen(
        QPen(QColor(QStringLiteral("#F3A7A7")), 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    m_guideLine->hide();
    m_snapMarker = new QGraphicsEllipseItem(this);
    const QColor markerColor(QStringLiteral("#E84F4F"));
    m_snapMarker->setPen(QPen(markerColor));
    m_snapMarker->setBrush(markerColor);
    m_snapMarker->hide();
}

void BoardBoxShapeObject::handleMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragStart || !event)
        return;
    m_dragMoved = true;
    const QPointF start = *m_dragStart;
    const QPointF current = transformToScaled(event->scenePos());
    // Sorting the coordinates keeps the width and height from going negative, whichever way the
    // pointer is dragged.
    const QPointF topLeft(qMin(start.x(), current.x()), qMin(start.y(), current.y()));
    QPointF bottomRight(qMax(start.x(), current.x()), qMax(start.y(), current.y()));
    if (m_guideLine && m_snapMarker) {
        const QPointF foot = footOnLine(bottomRight, m_guideLine->line());
        // The distance is the sum of both axes, not the straight one. From a start at (0,0), the
        // corner (130,110) has its foot at (120,120) and distance 20, so just the guide shows;
        // (125,115) has distance 10 and snaps to a square of 120.
        const qreal distance = qAbs(bottomRight.x() - foot.x()) + qAbs(bottomRight.y() - foot.y());
        m_guideLine->setVisible(distance < kGuideDistance);
        m_snapMarker->setVisible(distance < kSnapDistance);
        if (m_snapMarker->isVisible()) {
            bottomRight = foot;
            m_snapMarker->setRect(foot.x() - kMarkerRadius, foot.y() - kMarkerRadius,
                                  2 * kMarkerRadius, 2 * kMarkerRadius);
        }
    }
    prepareGeometryChange();
    buildShape(QRectF(topLeft, bottomRight));
}

void BoardBoxShapeObject::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    // Read before endDrag(), which clears both values.
    const bool complete = m_dragStart && m_dragMoved;
    endDrag();
    if (!complete)
        return;
    // The frame is built after normalizing because it takes over the item's position, and
    // created() comes last, when the geometry is final.
    normalize();
    buildBoundingBox();
    emit created();
}

void BoardBoxShapeObject::endDrag()
{
    // Deleting a child item also takes it out of its parent and scene. The pointers are cleared
    // because the move handler tests them.
    delete m_guideLine;
    m_guideLine = nullptr;
    delete m_snapMarker;
    m_snapMarker = nullptr;
    m_dragStart.reset();
    m_dragMoved = false;
}

} // namespace LS
