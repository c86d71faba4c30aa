#include "BoardObjectLayer.h"

#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardStandardObject.h"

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

} // namespace LS
