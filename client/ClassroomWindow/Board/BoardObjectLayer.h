#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

#include <QPointer>
#include <QVector>

namespace LS {

class BoardTextObject;

// The layer of text, pictures, shapes and stickers.
class BoardObjectLayer : public BoardLayer, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardObjectLayer(BoardScene *scene);

    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    // The end of a move: every selected object tells the others where it is now.
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    // The part of the scene its view shows, told before each paint: the texts that lie
    // outside are left out of the paint, which would otherwise go over every text the board
    // holds, on every page. Texts not drawn yet that changed since are placed then too.
    void showArea(const QRectF &sceneArea);
    // In the layer's coordinates; null before the first paint.
    QRectF shownArea() const { return m_shownArea; }
    // A text not drawn yet that moved or changed size, to be placed before the next paint.
    void followLater(BoardTextObject *text);

private:
    QRectF m_shownArea;
    QVector<QPointer<BoardTextObject>> m_toFollow;
};

} // namespace LS
