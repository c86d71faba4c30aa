/*
 * Turns the graphics item callbacks into hooks for board items: rect() gives the bounds, draw()
 * the painting, and entering or leaving a scene calls the matching handler.
 */
#include "BoardObject.h"

#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardView.h"

namespace LS {

BoardObject::BoardObject(QGraphicsItem *parent) : QGraphicsObject(parent) {}

void BoardObject::handleAddedToSceneEvent(QGraphicsScene *) {}

void BoardObject::handleRemovedFromSceneEvent(QGraphicsScene *) {}

BoardScene *BoardObject::getBoardScene() const
{
    return qobject_cast<BoardScene *>(scene());
}

BoardView *BoardObject::getBoardView() const
{
    BoardScene *boardScene = getBoardScene();
    return boardScene ? boardScene->getView() : nullptr;
}

QRectF BoardObject::getSceneRect() const
{
    return scene() ? scene()->sceneRect() : QRectF(0, 0, 0, 0);
}

QRectF BoardObject::boundingRect() const
{
    return rect();
}

void BoardObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    draw(painter);
}

void BoardObject::destroy()
{
    // Deletion waits for the event loop, so directly connected slots of destroyed() still find a
    // live object, already out of its scene.
    deleteLater();
    if (scene())
        scene()->removeItem(this);
    emit destroyed();
}

QVariant BoardObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // This comes before the change, so scene() is still the old one; a direct move between two
    // scenes calls neither hook.
    if (change == ItemSceneChange) {
        auto *newScene = value.value<QGraphicsScene *>();
        if (!scene() && newScene)
            handleAddedToSceneEvent(newScene);
        else if (scene() && !newScene)
            handleRemovedFromSceneEvent(scene());
    }
    return QGraphicsObject::itemChange(change, value);
}

} // namespace LS
