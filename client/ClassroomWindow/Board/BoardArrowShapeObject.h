#pragma once

#include "ClassroomWindow/Board/BoardLineShapeObject.h"

QT_BEGIN_NAMESPACE
class QGraphicsPolygonItem;
QT_END_NAMESPACE

namespace LS {

// A line with a triangular head at its end; the drawn shaft stops at the head's base.
class BoardArrowShapeObject : public BoardLineShapeObject
{
    Q_OBJECT
public:
    explicit BoardArrowShapeObject(BoardObjectLayer *layer);

    void setBorderProperties(int width, int style, const QColor &color) override;
    // The full line, up to the tip.
    QLineF getLine() const override;
    QPointF getEndPoint() const override;
    QPointF getStartPoint() const override;
    qreal getBoundingWidth() const override;
    void buildLine(const QLineF &line) override;

    int getHeadSize() const { return m_headSize; }
    QPolygonF getHead() const;
    // The drawn shaft.
    QLineF getShaft() const;

    // Side of the head triangle for a border width.
    static int headSizeFor(int width);

private:
    int m_headSize = 0;
    QPointF m_fullStart;
    QPointF m_fullEnd;
    QGraphicsPolygonItem *m_headItem;
};

} // namespace LS
