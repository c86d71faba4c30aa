/*
 * Draws an arrow as a shaft, which the base class builds, and a filled triangle in a child polygon
 * item. The full line is kept here because the base gets only the shortened shaft, so getLine()
 * and both end points answer from the stored copy. The border width sets the head size, which
 * buildLine() then uses for the triangle and the shaft's end.
 */
#include "BoardArrowShapeObject.h"

#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QHash>
#include <QPen>
#include <QtMath>

namespace LS {
namespace {

const int kDefaultHeadSize = 10;
const qreal kHeadMargin = 10;

} // namespace

int BoardArrowShapeObject::headSizeFor(int width)
{
    // Widths that are not listed fall back to 10.
    static const QHash<int, int> sizes = {{2, 10}, {4, 20}, {8, 28}, {14, 42}};
    return sizes.value(width, kDefaultHeadSize);
}

BoardArrowShapeObject::BoardArrowShapeObject(BoardObjectLayer *layer)
    : BoardLineShapeObject(layer), m_headItem(new QGraphicsPolygonItem(this))
{
}

void BoardArrowShapeObject::setBorderProperties(int width, int style, const QColor &color)
{
    BoardLineShapeObject::setBorderProperties(width, style, color);
    m_headSize = headSizeFor(width);
    m_headItem->setPen(QPen(color, 1));
    m_headItem->setBrush(color);
}

QLineF BoardArrowShapeObject::getLine() const
{
    return QLineF(m_fullStart, m_fullEnd);
}

QPointF BoardArrowShapeObject::getEndPoint() const
{
    return m_fullEnd;
}

QPointF BoardArrowShapeObject::getStartPoint() const
{
    return m_fullStart;
}

qreal BoardArrowShapeObject::getBoundingWidth() const
{
    return m_headSize + kHeadMargin;
}

QPolygonF BoardArrowShapeObject::getHead() const
{
    return m_headItem->polygon();
}

QLineF BoardArrowShapeObject::getShaft() const
{
    return getLineItem() ? getLineItem()->line() : QLineF();
}

void BoardArrowShapeObject::buildLine(const QLineF &line)
{
    m_fullStart = line.p1();
    m_fullEnd = line.p2();
    // Without a length there is no direction: neither head nor shaft.
    if (qFuzzyIsNull(line.length())) {
        m_headItem->setPolygon(QPolygonF());
        BoardLineShapeObject::buildLine(QLineF(m_fullStart, m_fullStart));
        return;
    }
    // theta is the line's angle, counterclockwise as seen on screen, where y grows downwards. For
    // (0,0) to (100,0) and head size 10, the base corners are about (91.3, 5) and (91.3, -5), and
    // the shaft ends between them at (91.3, 0).
    const qreal a = qAcos(line.dx() / line.length());
    const qreal theta = line.dy() < 0 ? a : 2 * M_PI - a;
    const qreal s = m_headSize;
    const QPointF tip = m_fullEnd;
    const QPointF left = tip + s * QPointF(qSin(theta - M_PI / 3), qCos(theta - M_PI / 3));
    const QPointF right =
        tip + s * QPointF(qSin(theta - M_PI + M_PI / 3), qCos(theta - M_PI + M_PI / 3));
    m_headItem->setPolygon(QPolygonF({tip, left, right}));
    BoardLineShapeObject::buildLine(QLineF(m_fullStart, (left + right) / 2));
}

} // namespace LS
