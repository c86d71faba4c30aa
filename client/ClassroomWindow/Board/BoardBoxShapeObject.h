#pragma once

#include "ClassroomWindow/Board/BoardShapeObject.h"

#include <QRectF>

#include <memory>

QT_BEGIN_NAMESPACE
class QAbstractGraphicsShapeItem;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
QT_END_NAMESPACE

namespace LS {

// A shape that fills a rectangle (circle, rectangle, triangle, diamond), drawn by a
// child item. Dragged out with a dotted 45-degree guide that it snaps to.
class BoardBoxShapeObject : public BoardShapeObject
{
    Q_OBJECT
public:
    explicit BoardBoxShapeObject(BoardObjectLayer *layer);
    ~BoardBoxShapeObject() override;

    QRectF rect() const override;
    void draw(QPainter *painter) override;
    BoardBoundingBox *createBoundingBox() override;
    // The corners of the drawn rectangle.
    QVector<QPointF> getPoints() const override;
    void setPoints(const QVector<QPointF> &points) override;
    void prepareBorderPen(const QPen &pen) override;
    QPainterPath shape() const override;
    // Lays the shape into the rectangle, in the object's coordinates.
    virtual void buildShape(const QRectF &rect) = 0;

    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    // Half the border width, rounded toward zero, on both axes.
    QPointF getBorderWidthOffset() const;
    // Moves the position to the drawn rectangle's top-left.
    void normalize();
    // The rectangle last laid out.
    QRectF getShapeRect() const { return m_shapeRect; }
    QGraphicsLineItem *getGuideLine() const { return m_guideLine; }
    QGraphicsEllipseItem *getSnapMarker() const { return m_snapMarker; }

protected:
    void setBackingItem(QAbstractGraphicsShapeItem *item);
    void setShapeRect(const QRectF &rect) { m_shapeRect = rect; }

private slots:
    void onBoundingBoxResizing();
    void onBoundingBoxResized();

private:
    void endDrag();

    std::unique_ptr<QPointF> m_dragStart;
    bool m_dragMoved = false;
    QGraphicsLineItem *m_guideLine = nullptr;
    QGraphicsEllipseItem *m_snapMarker = nullptr;
    QAbstractGraphicsShapeItem *m_backingItem = nullptr;
    QRectF m_shapeRect;
};

} // namespace LS
