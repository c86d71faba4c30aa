#pragma once

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QGraphicsSceneMouseEvent;
QT_END_NAMESPACE

namespace LS {

// Receives the press and the moves and release that follow it on a board scene.
class IBoardMouseEventHandler
{
public:
    virtual ~IBoardMouseEventHandler() = default;
    virtual void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) = 0;
    virtual void handleMousePressEvent(QGraphicsSceneMouseEvent *event) = 0;
    virtual void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) = 0;
};

} // namespace LS
