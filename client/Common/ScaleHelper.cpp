/*
 * Computes the rectangle of a drag that keeps the aspect ratio of the widget's minimum size. The
 * mode chosen at the press names the dragged corner or border, and with it the opposite corner
 * that stays fixed. A pointer position becomes a raw size measured from that corner, the size is
 * grown to the ratio, and the rectangle is laid out from the same corner. The widget's geometry is
 * only read here; applying the result is left to the caller.
 */
#include "ScaleHelper.h"

#include "ScalableWidget.h"

namespace LS {

// Sizes here count pixels from the fixed corner to the pointer, both included, so
// the dragged corner lands under the pointer and a rectangle of size S is exactly
// S pixels: the aspect ratio and the minimum size hold to the pixel.

ScaleHelper::ScaleHelper(ScalableWidget *widget) : QObject(widget), m_widget(widget) {}

// Corners come first, as the two border zones cover them too. A point in none of the areas leaves
// the mode as it was, so it has to be reset between drags.
void ScaleHelper::setScaleMode(const QPoint &localPos)
{
    if (m_widget->bottomRightCornerRect().contains(localPos))
        m_mode = BottomRight;
    else if (m_widget->bottomLeftCornerRect().contains(localPos))
        m_mode = BottomLeft;
    else if (m_widget->topLeftCornerRect().contains(localPos))
        m_mode = TopLeft;
    else if (m_widget->topRightCornerRect().contains(localPos))
        m_mode = TopRight;
    else if (m_widget->isTopRightBorder(localPos))
        m_mode = TopOrRightBorder;
    else if (m_widget->isBottomLeftBorder(localPos))
        m_mode = BottomOrLeftBorder;
}

// QRect's right and bottom are the last pixels inside, so a widget at (100, 100) of 160 by 80 has
// its fixed corner at (259, 179) in TopLeft mode.
QPoint ScaleHelper::diagonallyPoint() const
{
    const QRect g = m_widget->geometry();
    switch (m_mode) {
    case TopLeft:
        return g.bottomRight();
    case TopRight:
    case TopOrRightBorder:
        return g.bottomLeft();
    case BottomRight:
        return g.topLeft();
    case BottomLeft:
    case BottomOrLeftBorder:
        return g.topRight();
    default:
        return QPoint(0, 0);
    }
}

QRect ScaleHelper::scaleOnDragged(const QPoint &parentPos) const
{
    switch (m_mode) {
    case TopLeft:
        return scaleOnTopLeftDragged(parentPos);
    case TopRight:
    case TopOrRightBorder:
        return scaleOnTopRightDragged(parentPos);
    case BottomRight:
        return scaleOnBottomRightDragged(parentPos);
    case BottomLeft:
    case BottomOrLeftBorder:
        return scaleOnBottomLeftDragged(parentPos);
    default:
        return m_widget->geometry();
    }
}

// A pointer past the fixed corner would give a size below one pixel, so the geometry then stays.
// With the fixed corner at (259, 179), a minimum of 160 by 80 and the pointer at (60, 90), the raw
// 200 by 90 grows to 200 by 100, and the rectangle runs from (60, 80) to (259, 179).
QRect ScaleHelper::scaleOnTopLeftDragged(const QPoint &p) const
{
    const QPoint f = diagonallyPoint();
    if (p.x() > f.x() || p.y() > f.y())
        return m_widget->geometry();
    return scaledFromRawSize(QSize(f.x() - p.x() + 1, f.y() - p.y() + 1));
}

QRect ScaleHelper::scaleOnTopRightDragged(const QPoint &p) const
{
    const QPoint f = diagonallyPoint();
    if (p.x() < f.x() || p.y() > f.y())
        return m_widget->geometry();
    return scaledFromRawSize(QSize(p.x() - f.x() + 1, f.y() - p.y() + 1));
}

// No test for a pointer beyond the fixed corner: the size then falls below the
// minimum, which the widget turns into the minimum.
QRect ScaleHelper::scaleOnBottomRightDragged(const QPoint &p) const
{
    const QPoint f = diagonallyPoint();
    return scaledFromRawSize(QSize(p.x() - f.x() + 1, p.y() - f.y() + 1));
}

QRect ScaleHelper::scaleOnBottomLeftDragged(const QPoint &p) const
{
    const QPoint f = diagonallyPoint();
    if (p.x() > f.x() || p.y() < f.y())
        return m_widget->geometry();
    return scaledFromRawSize(QSize(f.x() - p.x() + 1, p.y() - f.y() + 1));
}

// Expanding makes the result cover the raw size in both directions: with a minimum of 160 by 80, a
// raw 300 by 100 becomes 300 by 150, where KeepAspectRatio would give 200 by 100.
QRect ScaleHelper::scaledFromRawSize(const QSize &raw) const
{
    return rectForSize(scaleSize(raw, Qt::KeepAspectRatioByExpanding));
}

QRect ScaleHelper::rectForSize(const QSize &size) const
{
    const QRect g = m_widget->geometry();
    const int w = size.width();
    const int h = size.height();
    switch (m_mode) {
    case TopLeft:
        // The + 1 makes up for QRect's inclusive right and bottom, so the fixed corner does not
        // drift from one mouse move to the next.
        return QRect(g.right() - w + 1, g.bottom() - h + 1, w, h);
    case TopRight:
    case TopOrRightBorder:
        return QRect(g.left(), g.bottom() - h + 1, w, h);
    case BottomRight:
        return QRect(g.left(), g.top(), w, h);
    case BottomLeft:
    case BottomOrLeftBorder:
        return QRect(g.right() - w + 1, g.top(), w, h);
    default:
        return g;
    }
}

void ScaleHelper::boundedToParent(QRect &rect, const QRect &parentRect) const
{
    const QRect g = m_widget->geometry();
    // The room runs from the fixed corner to the parent's edges. A widget at (100, 100) dragged by
    // its bottom right in a parent of 400 by 300 has 300 by 200, which a ratio of 2 to 1 cuts to
    // 300 by 150.
    QSize room;
    switch (m_mode) {
    case TopLeft:
        room = QSize(g.right() - parentRect.left() + 1, g.bottom() - parentRect.top() + 1);
        break;
    case TopRight:
    case TopOrRightBorder:
        room = QSize(parentRect.right() - g.left() + 1, g.bottom() - parentRect.top() + 1);
        break;
    case BottomRight:
        room = QSize(parentRect.right() - g.left() + 1, parentRect.bottom() - g.top() + 1);
        break;
    case BottomLeft:
    case BottomOrLeftBorder:
        room = QSize(g.right() - parentRect.left() + 1, parentRect.bottom() - g.top() + 1);
        break;
    default:
        return;
    }
    rect = rectForSize(scaleSize(room, Qt::KeepAspectRatio));
}

void ScaleHelper::boundToMiniSize(QRect &rect) const
{
    rect = rectForSize(m_widget->minScalabledSize());
}

QSize ScaleHelper::scaleSize(QSize size, Qt::AspectRatioMode mode) const
{
    return m_widget->minScalabledSize().scaled(size, mode);
}

} // namespace LS
