/*
 * Frames an object with a rectangle 5 units larger on each side and resizes that frame as its
 * control points are dragged. refresh() reads the object's rectangle into the frame;
 * adjustControlPoint() goes the other way, computing a new frame and moving the object to its
 * corner. Both remember the aspect ratio that corner drags keep.
 */
#include "BoardRectangularBoundingBox.h"

#include "ClassroomWindow/Board/BoardStandardObject.h"

#include <QCursor>

namespace LS {
namespace {

const qreal kMargin = 5;

// The order matches buildControlPoints(), and corners come before sides: an index below 4, or one
// from Top on, tells them apart.
enum Point {
    TopLeft = 0,
    TopRight = 1,
    BottomLeft = 2,
    BottomRight = 3,
    Top = 4,
    Left = 5,
    Right = 6,
    Bottom = 7,
};

} // namespace

BoardRectangularBoundingBox::BoardRectangularBoundingBox(ControlPointCount count,
                                                         BoardStandardObject *object)
    : BoardBoundingBox(count, object)
{
    setFlag(ItemClipsToShape, object != nullptr);
    setFlag(ItemClipsChildrenToShape, object != nullptr);
    // Half of this width, 5, falls outside the rectangle, so the hit band ends at the frame's
    // outer edge.
    m_stroker.setWidth(10);
    m_stroker.setCapStyle(Qt::SquareCap);
    m_stroker.setJoinStyle(Qt::MiterJoin);
    refresh();
}

void BoardRectangularBoundingBox::refresh()
{
    BoardStandardObject *object = getObject();
    if (!object)
        return;
    const QRectF area = object->rect();
    prepareGeometryChange();
    m_boxRect = area.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    // A flat object would divide by zero; the earlier ratio stays.
    if (area.height() > 0)
        m_aspectRatio = area.width() / area.height();
}

void BoardRectangularBoundingBox::synchronize()
{
    refresh();
    BoardBoundingBox::synchronize();
}

QRectF BoardRectangularBoundingBox::getRect() const
{
    return m_boxRect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QPainterPath BoardRectangularBoundingBox::getBoxPath() const
{
    QPainterPath path;
    path.addRect(getRect());
    return path;
}

QPainterPath BoardRectangularBoundingBox::shape() const
{
    return m_stroker.createStroke(getBoxPath());
}

void BoardRectangularBoundingBox::buildControlPoints(QVector<QRectF> &points)
{
    const QRectF area = getRect();
    const QPointF corners[] = {area.topLeft(), area.topRight(), area.bottomLeft(),
                               area.bottomRight()};
    const QPointF sides[] = {
        QPointF(area.center().x(), area.top()), QPointF(area.left(), area.center().y()),
        QPointF(area.right(), area.center().y()), QPointF(area.center().x(), area.bottom())};
    // A frame with four points gets the corners alone.
    for (int i = 0; i < points.size() && i < 8; ++i)
        points[i] = controlPointAt(i < 4 ? corners[i] : sides[i - 4]);
}

void BoardRectangularBoundingBox::hoverControlPoint(int index)
{
    switch (index) {
    case TopLeft:
    case BottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case TopRight:
    case BottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case Top:
    case Bottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case Left:
    case Right:
        setCursor(Qt::SizeHorCursor);
        break;
    default:
        break;
    }
}

void BoardRectangularBoundingBox::adjustControlPoint(int index, const QPointF &point)
{
    const QRectF area = getRect();
    const qreal left = area.left();
    const qreal top = area.top();
    const qreal right = area.right();
    const qreal bottom = area.bottom();
    const qreal minimum = m_minimumLength;
    QRectF result = area;
    switch (index) {
    case Left: {
        // With an area 200 wide from x = 0 and a minimum of 50, the left edge stops at x = 150,
        // and the right edge stays at 200.
        const qreal x = qMin(point.x(), right - minimum);
        result = QRectF(x, top, right - x, area.height());
        break;
    }
    case Right:
        result.setWidth(qMax(left + minimum, point.x()) - left);
        break;
    case Top: {
        const qreal y = qMin(point.y(), bottom - minimum);
        result = QRectF(left, y, area.width(), bottom - y);
        break;
    }
    case Bottom:
        result.setHeight(qMax(top + minimum, point.y()) - top);
        break;
    case TopLeft:
    case TopRight:
    case BottomLeft:
    case BottomRight: {
        // Corners keep the aspect ratio; the opposite corner stays where it is.
        const bool towardsLeft = index == TopLeft || index == BottomLeft;
        const bool towardsTop = index == TopLeft || index == TopRight;
        // A point dragged past the opposite corner gives a negative length here, which the minimum
        // replaces.
        const qreal dw = qMax(towardsLeft ? right - point.x() : point.x() - left, minimum);
        const qreal dh = qMax(towardsTop ? bottom - point.y() : point.y() - top, minimum);
        // The longer demand wins, so neither side ends below the minimum. At ratio 2, lengths of
        // 300 and 120 give 300 x 150, and so do 220 and 150.
        QSizeF size = dw / dh > m_aspectRatio ? QSizeF(dw, dw / m_aspectRatio)
                                              : QSizeF(dh * m_aspectRatio, dh);
        const qreal x = towardsLeft ? right - size.width() : left;
        const qreal y = towardsTop ? bottom - size.height() : top;
        result = QRectF(QPointF(x, y), size);
        break;
    }
    default:
        return;
    }
    // Side points alone change the proportions that later corner drags keep.
    if (index >= Top && result.height() > 0)
        m_aspectRatio = result.width() / result.height();
    // The new corner is relative to the object, so it is added to the position; the frame then
    // starts at zero again. Moving the left edge to 150 moves the object by 150.
    if (BoardStandardObject *object = getObject())
        object->setPos(object->pos() + result.topLeft());
    prepareGeometryChange();
    m_boxRect =
        QRectF(-kMargin, -kMargin, result.width() + 2 * kMargin, result.height() + 2 * kMargin);
}

} // namespace LS
