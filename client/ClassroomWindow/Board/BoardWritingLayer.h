#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"
#include "ClassroomWindow/Board/IBoardPenEventHandler.h"

namespace LS {

struct BoardWritingData;

// The freehand layer: turns the local pen-tool input into strokes and announces every
// new segment and every local erasure.
class BoardWritingLayer : public BoardLayer,
                          public IBoardPenEventHandler,
                          public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardWritingLayer(BoardScene *scene);

    // The pen tool was chosen or left.
    void prepare();
    void unprepare();
    bool isPrepared() const { return m_prepared; }

    void handlePenEvent(const PenEvent *event) override;
    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

signals:
    void writed(const LS::BoardWritingData &data);
    void erased(qlonglong uniqueId);

private:
    BoardWritingData segment(quint8 flags, double width, quint32 unitId) const;

    bool m_prepared = false;
    // Unit ids of the strokes being drawn with the pen and the mouse; 0 while none.
    quint32 m_penUnitId = 0;
    quint32 m_mouseUnitId = 0;
};

} // namespace LS
