#pragma once

#include "ClassroomWindow/Board/BoardLayerObject.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

#include <QHash>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QGraphicsRectItem;
class QPainterPath;
QT_END_NAMESPACE

namespace LS {

// The rubber band of the select and eraser tools. In adjust mode it selects what its
// rectangle touches; in remove mode it marks the touched removable objects and removes
// them when the mouse is released. It deletes itself at the release.
class BoardSelectionIndicator : public BoardLayerObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    enum Type { Adjust = 1, Remove = 2 };

    BoardSelectionIndicator(Type type, BoardLayer *layer);
    ~BoardSelectionIndicator() override;

    Type getType() const { return m_type; }
    QRectF rect() const override;
    void draw(QPainter *painter) override;
    int markedCount() const;

    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void mark(const QPainterPath &area);

    const Type m_type;
    QGraphicsRectItem *m_rectItem;
    // Guarded: a marked object may be removed by somebody else during the drag.
    QHash<BoardLayerObject *, QPointer<BoardLayerObject>> m_marked;
};

} // namespace LS
