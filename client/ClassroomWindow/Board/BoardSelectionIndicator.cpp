/*
 * Draws the rectangle dragged out by a select or erase gesture and applies it to the board. Each
 * move rebuilds the rectangle from the press point to the pointer and turns it into a scene area.
 * In Adjust mode that area becomes the scene's selection; in Remove mode it marks removable
 * objects, and the release then removes those still marked. The marked set carries state between
 * moves, the release and the destructor.
 */
#include "BoardSelectionIndicator.h"

#include "ClassroomWindow/Board/BoardLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"

#include <QBrush>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainterPath>
#include <QPen>

namespace LS {
namespace {

const qreal kClickSize = 5;

} // namespace

BoardSelectionIndicator::BoardSelectionIndicator(Type type, BoardLayer *layer)
    : BoardLayerObject(false, layer), m_type(type), m_rectItem(new QGraphicsRectItem(this))
{
    const QColor lineColor(QStringLiteral("#3381FF"));
    // Width 0 makes the pen cosmetic, so the outline stays one pixel wide at any zoom.
    m_rectItem->setPen(QPen(lineColor, 0, type == Adjust ? Qt::SolidLine : Qt::DashLine,
                            Qt::SquareCap, Qt::BevelJoin));
    m_rectItem->setBrush(type == Adjust ? QBrush(QColor(0xDA, 0xE7, 0xEF, 0x4F))
                                        : QBrush(Qt::transparent));
}

BoardSelectionIndicator::~BoardSelectionIndicator()
{
    // What was not removed (dropped before the release, or refused) shows plainly again.
    for (const QPointer<BoardLayerObject> &object : qAsConst(m_marked)) {
        if (object && object->scene())
            object->setRemoved(false);
    }
}

QRectF BoardSelectionIndicator::rect() const
{
    return m_rectItem->boundingRect();
}

void BoardSelectionIndicator::draw(QPainter *) {}

int BoardSelectionIndicator::markedCount() const
{
    return m_marked.size();
}

void BoardSelectionIndicator::handleMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A click with the eraser removes what lies under it.
    if (m_type == Remove)
        handleMouseMoveEvent(event);
}

void BoardSelectionIndicator::handleMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!event)
        return;
    // Must precede setRect, because rect() is read from the child item that changes below.
    prepareGeometryChange();
    const QPointF start = transformToScaled(event->buttonDownScenePos(Qt::LeftButton));
    const QPointF current = transformToScaled(event->scenePos());
    // Sorting the corners lets a drag go any way: from (50,20) to (10,60) gives (10,20) to
    // (50,60).
    const QPointF topLeft(qMin(start.x(), current.x()), qMin(start.y(), current.y()));
    const QPointF bottomRight(qMax(start.x(), current.x()), qMax(start.y(), current.y()));
    m_rectItem->setRect(QRectF(topLeft, bottomRight));

    QRectF hit(topLeft, bottomRight);
    // A click spans no area, so a small square starting at the point is tested instead: (40,30)
    // covers 40 to 45 by 30 to 35, in scaled coordinates.
    if (qFuzzyCompare(start.x(), current.x()) && qFuzzyCompare(start.y(), current.y()))
        hit = QRectF(topLeft, QSizeF(kClickSize, kClickSize));
    QPainterPath area;
    area.addRect(
        QRectF(transformFromScaled(hit.topLeft()), transformFromScaled(hit.bottomRight())));
    // Comes before the selection or marking below, whose hit tests would otherwise miss strokes
    // here.
    if (auto *board = qobject_cast<BoardScene *>(scene())) {
        if (BoardWritingLayer *strokes = board->getWritingLayer())
            strokes->lookAt(area.boundingRect());
    }
    if (m_type == Adjust) {
        if (scene())
            scene()->setSelectionArea(area);
        return;
    }
    mark(area);
}

void BoardSelectionIndicator::mark(const QPainterPath &area)
{
    QGraphicsScene *boardScene = scene();
    if (!boardScene)
        return;
    QHash<BoardLayerObject *, QPointer<BoardLayerObject>> touched;
    const QList<QGraphicsItem *> found = boardScene->items(area, Qt::IntersectsItemShape);
    for (QGraphicsItem *item : found) {
        auto *object = dynamic_cast<BoardLayerObject *>(item);
        if (!object || object == this || !object->isRemovable())
            continue;
        object->setRemoved(true);
        touched.insert(object, object);
    }
    // Objects the shrinking rectangle has left are restored: with A and B marked before and B and
    // C touched now, A is cleared. A destroyed object's guard is null, so its key is only
    // compared, not dereferenced.
    for (auto it = m_marked.cbegin(); it != m_marked.cend(); ++it) {
        if (!touched.contains(it.key()) && it.value())
            it.value()->setRemoved(false);
    }
    m_marked = touched;
}

void BoardSelectionIndicator::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    destroy();
    if (m_type != Remove)
        return;
    // Walks a copy, so the loop does not depend on the member while objects are being removed.
    const auto marked = m_marked;
    for (const QPointer<BoardLayerObject> &object : marked) {
        if (object && object->scene())
            object->processRemoving();
    }
}

} // namespace LS
