/*
 * Shows a frame around one board object and turns drags on its control points into changes of that
 * object. Subclasses supply the box, the points and the effect of moving a point; the state of
 * hovering, selection and dragging is kept here. A press picks a point, each move passes it to the
 * subclass, realigns the frame and emits resizing(), and the release ends the drag and emits
 * resized(). create() has to run after construction to lay out the points.
 */
#include "BoardBoundingBox.h"

#include "ClassroomWindow/Board/BoardBoundingLayer.h"
#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"

#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace LS {
namespace {

const qreal kControlPointSize = 10;
const qreal kHitMargin = 5;
const qreal kShownZ = 10000;
const char kFrameColor[] = "#2A3554";

// Takes the object as a parameter because the base class is initialized before m_object is set.
// Without an object or scene the frame gets no layer.
BoardBoundingLayer *boundingLayerOf(BoardStandardObject *object)
{
    BoardScene *scene = object ? object->getBoardScene() : nullptr;
    return scene ? scene->getBoundingLayer() : nullptr;
}

} // namespace

// The squares all start at the origin: buildControlPoints() is pure virtual and can't reach the
// subclass from here, so create() places them. The frame stays hidden until it is hovered or
// selected.
BoardBoundingBox::BoardBoundingBox(int controlPointCount, BoardStandardObject *object)
    : BoardObject(boundingLayerOf(object))
    , m_controlPoints(controlPointCount, QRectF(0, 0, kControlPointSize, kControlPointSize))
    , m_object(object)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
    hide();
    if (m_object)
        setPos(m_object->pos());
}

// A centre of (50, 20) gives the square from (45, 15) to (55, 25).
QRectF BoardBoundingBox::controlPointAt(const QPointF &center)
{
    return QRectF(center.x() - kControlPointSize / 2, center.y() - kControlPointSize / 2,
                  kControlPointSize, kControlPointSize);
}

void BoardBoundingBox::create()
{
    buildControlPoints(m_controlPoints);
}

void BoardBoundingBox::synchronize()
{
    if (m_object)
        setPos(m_object->pos());
    buildControlPoints(m_controlPoints);
}

void BoardBoundingBox::setLocked(bool locked)
{
    m_locked = locked;
    update();
}

void BoardBoundingBox::setSelected(bool selected)
{
    m_selected = selected;
    refreshShown();
}

void BoardBoundingBox::setHovered(bool hovered)
{
    m_hovered = hovered;
    refreshShown();
}

// Either mark alone keeps the frame visible, so the end of a hover does not hide a selected frame.
// The z value is raised on showing and left as it is on hiding.
void BoardBoundingBox::refreshShown()
{
    update();
    const bool shown = m_hovered || m_selected;
    setVisible(shown);
    if (shown)
        setZValue(kShownZ);
}

bool BoardBoundingBox::isFocused() const
{
    // The scene's own selection counts here, not m_selected, which is just the frame's mark.
    const QGraphicsScene *boardScene = scene();
    if (!boardScene || boardScene->selectedItems().size() != 1)
        return false;
    const QGraphicsItem *focus = boardScene->focusItem();
    return focus && (focus == this || focus == m_object);
}

bool BoardBoundingBox::isAdjustable() const
{
    // A drag under way keeps the points on offer even if the focus is lost or the frame gets
    // locked meanwhile.
    return (isFocused() && !m_locked) || isAdjusting();
}

int BoardBoundingBox::getPointByPosition(const QPointF &position, bool onlyWhenAdjustable) const
{
    if (onlyWhenAdjustable && !isAdjustable())
        return -1;
    // Where grown squares overlap, the lowest index wins. A square from 45 to 55 is hit from 40 to
    // 60 on each axis; -1 means no hit.
    for (int i = 0; i < m_controlPoints.size(); ++i) {
        const QRectF area =
            m_controlPoints.at(i).adjusted(-kHitMargin, -kHitMargin, kHitMargin, kHitMargin);
        if (area.contains(position))
            return i;
    }
    return -1;
}

bool BoardBoundingBox::holdsPosition(const QPointF &position) const
{
    // The position is in the frame's coordinates and the layer is its parent, so it is mapped up
    // one level first. A frame without a parent holds no position.
    const QGraphicsItem *layer = parentItem();
    return layer && layer->contains(mapToParent(position));
}

void BoardBoundingBox::draw(QPainter *painter)
{
    if (!painter)
        return;
    const QColor frameColor =
        (m_selected || m_hovered) ? QColor(QLatin1String(kFrameColor)) : QColor(Qt::transparent);
    // Width 0 makes a cosmetic pen, one device pixel wide at any zoom. A solid frame marks a
    // locked object, a dashed one an unlocked object.
    painter->setPen(
        QPen(frameColor, 0, m_locked ? Qt::SolidLine : Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // A subclass with no outline of its own returns an empty path and gets the plain rectangle.
    const QPainterPath path = getBoxPath();
    if (path.isEmpty())
        painter->drawRect(getBoxRect());
    else
        painter->drawPath(path);
    if (!isAdjustable())
        return;
    painter->setPen(
        QPen(QColor(QLatin1String(kFrameColor)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::white);
    for (const QRectF &point : qAsConst(m_controlPoints))
        painter->drawRect(point);
}

void BoardBoundingBox::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    setHovered(holdsPosition(event->pos()));
}

void BoardBoundingBox::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    setHovered(holdsPosition(event->pos()));
    // Off the points, or while they are not on offer, the arrow cursor comes back; over a point
    // the subclass reacts in hoverControlPoint().
    const int index = getPointByPosition(event->pos(), true);
    if (index == -1) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    hoverControlPoint(index);
    update();
}

void BoardBoundingBox::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    setHovered(false);
}

void BoardBoundingBox::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_selected) {
        BoardObject::mousePressEvent(event);
        return;
    }
    m_adjustingIndex = getPointByPosition(event->pos(), false);
    if (m_adjustingIndex == -1) {
        BoardObject::mousePressEvent(event);
        return;
    }
    // Accepting the press makes the frame the mouse grabber, so the following moves and the
    // release arrive here.
    event->accept();
}

void BoardBoundingBox::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_adjustingIndex == -1 || !m_object) {
        BoardObject::mouseMoveEvent(event);
        return;
    }
    // Moving a point can change the frame's rectangle, and the scene must learn of that beforehand
    // or it leaves traces of the old one.
    prepareGeometryChange();
    trimMouseEvent(event);
    adjustControlPoint(m_adjustingIndex, m_object->transformToActualScaled(event->scenePos()));
    // The object may have moved; the frame stays on it.
    setPos(m_object->pos());
    buildControlPoints(m_controlPoints);
    // Sent last, so that listeners read the frame with its new position and points.
    emit resizing();
}

void BoardBoundingBox::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_adjustingIndex == -1) {
        BoardObject::mouseReleaseEvent(event);
        return;
    }
    // Cleared before the signal, so that isAdjusting() is already false for whoever handles
    // resized(). The focus goes back to the object first as well, which isFocused() accepts in
    // place of the frame's own.
    m_adjustingIndex = -1;
    if (m_object)
        m_object->setFocus();
    emit resized();
}

} // namespace LS
