#pragma once

#include "ClassroomWindow/Board/BoardBoundingBox.h"

#include <QPainterPathStroker>

namespace LS {

class BoardPolylineShapeObject;

// The frame of a polyline: a band along its segments, a control point on each vertex.
class BoardPolylineBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    explicit BoardPolylineBoundingBox(BoardPolylineShapeObject *object);

    void create() override;
    void synchronize() override;
    QRectF getBoxRect() const override;
    QPainterPath getBoxPath() const override;
    void buildControlPoints(QVector<QRectF> &points) override;
    void hoverControlPoint(int index) override;
    void adjustControlPoint(int index, const QPointF &point) override;
    QPainterPath shape() const override;

private:
    void refresh();

    BoardPolylineShapeObject *const m_polylineObject;
    QPainterPath m_boxOutline;
    QPainterPath m_hitOutline;
    QPainterPathStroker m_boxStroker;
    QPainterPathStroker m_hitStroker;
};

} // namespace LS
