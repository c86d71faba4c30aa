#pragma once

#include "ClassroomWindow/Board/BoardShapeObject.h"

#include <QLineF>

QT_BEGIN_NAMESPACE
class QGraphicsLineItem;
QT_END_NAMESPACE

namespace LS {

// A straight line, drawn by a child line item; its position is the top-left of the
// line's extent, so the line's own coordinates stay non-negative.
class BoardLineShapeObject : public BoardShapeObject
{
    Q_OBJECT
public:
    explicit BoardLineShapeObject(BoardObjectLayer *layer);

    QRectF rect() const override;
    void draw(QPainter *painter) override;
    BoardBoundingBox *createBoundingBox() override;
    QVector<QPointF> getPoints() const override;
    void setPoints(const QVector<QPointF> &points) override;
    void prepareBorderPen(const QPen &pen) override;

    virtual QLineF getLine() const;
    virtual QPointF getEndPoint() const;
    virtual QPointF getStartPoint() const;
    // Width of the band that frames and hits the line.
    virtual qreal getBoundingWidth() const;
    virtual void buildLine(const QLineF &line);
    QPainterPath shape() const override;

    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

protected:
    QGraphicsLineItem *getLineItem() const { return m_lineItem; }

private slots:
    void onBoundingBoxResizing();
    void onBoundingBoxResized();

private:
    static bool isUnset(const QPointF &point);

    QPointF m_dragStart = QPointF(-1, -1);
    QPointF m_dragEnd = QPointF(-1, -1);
    QGraphicsLineItem *m_lineItem;
};

} // namespace LS
