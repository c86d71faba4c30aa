#pragma once

#include "ClassroomWindow/Board/BoardBoundingBox.h"

#include <QPainterPathStroker>

namespace LS {

// The frame of a box-like object: four corner points that keep the aspect ratio and,
// for shapes, four side points that change it.
class BoardRectangularBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    enum ControlPointCount { Four = 4, Eight = 8 };

    BoardRectangularBoundingBox(ControlPointCount count, BoardStandardObject *object);

    void synchronize() override;
    QRectF getBoxRect() const override { return m_boxRect; }
    QPainterPath getBoxPath() const override;
    void buildControlPoints(QVector<QRectF> &points) override;
    void hoverControlPoint(int index) override;
    void adjustControlPoint(int index, const QPointF &point) override;
    QPainterPath shape() const override;

    // The object's rectangle: the frame's rectangle without its margin.
    QRectF getRect() const;
    double getMinimumLength() const { return m_minimumLength; }
    void setMinimumLength(double length) { m_minimumLength = length; }
    double getAspectRatio() const { return m_aspectRatio; }

private:
    void refresh();

    QRectF m_boxRect;
    double m_aspectRatio = 1.0;
    double m_minimumLength = 50;
    QPainterPathStroker m_stroker;
};

} // namespace LS
