#pragma once

#include "ClassroomWindow/Board/BoardShapeObject.h"

#include <QPolygonF>

namespace LS {

// A closed or open polyline, as the recogniser finds them; drawn by the object itself.
// Its position is the top-left of its vertices.
class BoardPolylineShapeObject : public BoardShapeObject
{
    Q_OBJECT
public:
    BoardPolylineShapeObject(bool closed, BoardObjectLayer *layer);

    QRectF rect() const override;
    void draw(QPainter *painter) override;
    BoardBoundingBox *createBoundingBox() override;
    QVector<QPointF> getPoints() const override;
    void setPoints(const QVector<QPointF> &points) override;
    void prepareBorderPen(const QPen &pen) override;
    QPainterPath shape() const override;

    // Polylines are never dragged out.
    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *) override {}
    void handleMousePressEvent(QGraphicsSceneMouseEvent *) override {}
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *) override {}

    bool isClosed() const { return m_closed; }
    int getVertexCount() const { return m_polygon.size(); }
    qreal getBoundingWidth() const;
    // The vertices relative to the position.
    QPolygonF getPolygon() const { return m_polygon; }
    // Moves one vertex (in the object's coordinates).
    void adjustVertex(int index, const QPointF &point);

private:
    // Keeps the vertices' top-left at the position.
    void normalizeVertices();

    const bool m_closed;
    QPen m_pen;
    QPolygonF m_polygon;
};

} // namespace LS
