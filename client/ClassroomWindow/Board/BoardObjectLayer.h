#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

namespace LS {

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
};

} // namespace LS
