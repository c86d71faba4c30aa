#pragma once

#include "ClassroomWindow/Board/BoardBoundingBox.h"

#include <QLineF>
#include <QPainterPathStroker>

namespace LS {

class BoardLineShapeObject;

// The frame of a line or an arrow: a band along the line, a control point at each end.
class BoardLinearBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    explicit BoardLinearBoundingBox(BoardLineShapeObject *object);

    void create() override;
    void synchronize() override;
    QRectF getBoxRect() const override;
    QPainterPath getBoxPath() const override;
    void buildControlPoints(QVector<QRectF> &points) override;
    void hoverControlPoint(int index) override;
    void adjustControlPoint(int index, const QPointF &point) override;
    QPainterPath shape() const override;

    // The line in the object's coordinates.
    QLineF getLine() const { return QLineF(m_start, m_end); }

private:
    void refresh();
    void buildOutlines();

    BoardLineShapeObject *const m_lineObject;
    QPainterPath m_boxOutline;
    QPainterPath m_hitOutline;
    QPainterPathStroker m_boxStroker;
    QPainterPathStroker m_hitStroker;
    QPointF m_start;
    QPointF m_end;
};

} // namespace LS
