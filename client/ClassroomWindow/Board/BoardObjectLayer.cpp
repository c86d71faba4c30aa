/*
 * Announces the selected objects as modified on mouse release, and tells the layer's texts which
 * area is shown, either all of them or just those queued by followLater().
 */
#include "BoardObjectLayer.h"

#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"
#include "ClassroomWindow/Board/BoardTextObject.h"

#include <utility>

namespace LS {

BoardObjectLayer::BoardObjectLayer(BoardScene *scene) : BoardLayer(true, scene) {}

void BoardObjectLayer::handleMouseMoveEvent(QGraphicsSceneMouseEvent *) {}

void BoardObjectLayer::handleMousePressEvent(QGraphicsSceneMouseEvent *) {}

void BoardObjectLayer::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    if (!scene())
        return;
    const QList<QGraphicsItem *> selected = scene()->selectedItems();
    for (QGraphicsItem *item : selected) {
        // A click in a text being typed moves its caret; what is typed goes out only when
        // the edit is confirmed.
        auto *object = dynamic_cast<BoardStandardObject *>(item);
        if (object && !object->isEditing())
            emit object->modified();
    }
}

void BoardObjectLayer::showArea(const QRectF &sceneArea)
{
    const QRectF area = mapRectFromScene(sceneArea);
    // The queue is emptied before any text is told, so a text that calls followLater() meanwhile
    // waits for the next call instead of changing the list being walked.
    const QVector<QPointer<BoardTextObject>> changed = std::move(m_toFollow);
    m_toFollow.clear();
    // A new area concerns every text child, the queued ones included, so the queue needs no
    // separate pass.
    if (area != m_shownArea) {
        m_shownArea = area;
        const QList<QGraphicsItem *> children = childItems();
        for (QGraphicsItem *child : children) {
            if (auto *text = qobject_cast<BoardTextObject *>(child->toGraphicsObject()))
                text->followShownArea(area, true);
        }
        return;
    }
    for (const QPointer<BoardTextObject> &text : changed) {
        // The text may have been deleted while queued.
        if (text)
            text->followShownArea(area, false);
    }
}

void BoardObjectLayer::followLater(BoardTextObject *text)
{
    m_toFollow.append(text);
}

} // namespace LS
