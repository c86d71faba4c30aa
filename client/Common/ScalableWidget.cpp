/*
 * Resizes the widget by its edges while keeping a fixed aspect ratio. A press stores the geometry
 * and lets the scaler pick a mode from the pointer's place; while that mode is valid, mouse moves
 * scale the widget, and otherwise they go to the base class. The release compares geometries,
 * signals a change and resets the mode.
 */
#include "ScalableWidget.h"

#include "PointerPos.h"
#include "ScaleHelper.h"

#include <QMouseEvent>

namespace LS {

namespace {
constexpr int GripDepth = 10;
}

ScalableWidget::ScalableWidget(const QSize &miniScaledSize, QWidget *parent)
    : MoveableWidget(parent), m_scaler(new ScaleHelper(this)), m_miniScaledSize(miniScaledSize)
{
    setMouseTracking(true);
}

QRect ScalableWidget::topLeftCornerRect() const
{
    return QRect(0, 0, GripDepth, GripDepth);
}

QRect ScalableWidget::topRightCornerRect() const
{
    return QRect(width() - GripDepth, 0, GripDepth, GripDepth);
}

QRect ScalableWidget::bottomLeftCornerRect() const
{
    return QRect(0, height() - GripDepth, GripDepth, GripDepth);
}

QRect ScalableWidget::bottomRightCornerRect() const
{
    return QRect(width() - GripDepth, height() - GripDepth, GripDepth, GripDepth);
}

bool ScalableWidget::isBDiagonally(const QPoint &p) const
{
    return topRightCornerRect().contains(p) || bottomLeftCornerRect().contains(p);
}

bool ScalableWidget::isFDiagonally(const QPoint &p) const
{
    return topLeftCornerRect().contains(p) || bottomRightCornerRect().contains(p);
}

bool ScalableWidget::isVertically(const QPoint &p) const
{
    return p.y() < GripDepth || p.y() > height() - GripDepth;
}

bool ScalableWidget::isHorizontally(const QPoint &p) const
{
    return p.x() < GripDepth || p.x() > width() - GripDepth;
}

// The top and right borders form one zone because dragging either resizes from the same fixed
// bottom-left corner.
bool ScalableWidget::isTopRightBorder(const QPoint &p) const
{
    return p.y() < GripDepth || p.x() > width() - GripDepth;
}

bool ScalableWidget::isBottomLeftBorder(const QPoint &p) const
{
    return p.x() < GripDepth || p.y() > height() - GripDepth;
}

// The order matters: the rectangle is bounded first, then the maximum is raised to fit it, because
// setGeometry() would otherwise cut it down to the old maximum and break the ratio.
void ScalableWidget::scaleToNewSize(const QPoint &parentPos)
{
    QRect rect = m_scaler->scaleOnDragged(parentPos);
    bounded(rect);
    setMaxSizeTo(rect.size());
    setGeometry(rect);
}

void ScalableWidget::bounded(QRect &rect) const
{
    // The minimum takes precedence: one side below it is enough, and the parent's bounds are then
    // not applied.
    if (rect.width() < m_miniScaledSize.width() || rect.height() < m_miniScaledSize.height()) {
        m_scaler->boundToMiniSize(rect);
        return;
    }
    boundedToParent(rect);
}

void ScalableWidget::boundedToParent(QRect &rect) const
{
    const QWidget *parent = parentWidget();
    if (!parent)
        return;
    // In the parent's own coordinates, the same frame as geometry().
    const QRect parentRect(0, 0, parent->width(), parent->height());
    if (!parentRect.contains(rect))
        m_scaler->boundedToParent(rect, parentRect);
}

// Only ever raised, so a caller's own maximum that is already larger stays.
void ScalableWidget::setMaxSizeTo(const QSize &size)
{
    if (size.width() > width() && size.width() > maximumWidth())
        setMaximumWidth(size.width());
    if (size.height() > height() && size.height() > maximumHeight())
        setMaximumHeight(size.height());
}

QSize ScalableWidget::scaleSize(QSize size, Qt::AspectRatioMode mode) const
{
    return m_scaler->scaleSize(size, mode);
}

void ScalableWidget::onMouseHoverMove(QMouseEvent *event)
{
    // While a button is held, the cursor shown at the press stays.
    if (event->buttons() != Qt::NoButton)
        return;
    const QPoint p = roundedPointerPos(event->localPos());
    // Corners are tested first because the border strips run through them: (3, 3) lies in the
    // top-left corner and in both strips.
    if (isBDiagonally(p))
        setCursor(Qt::SizeBDiagCursor);
    else if (isFDiagonally(p))
        setCursor(Qt::SizeFDiagCursor);
    else if (isVertically(p))
        setCursor(Qt::SizeVerCursor);
    else if (isHorizontally(p))
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::SizeAllCursor);
}

bool ScalableWidget::isShouldScale() const
{
    return m_scaler->isVaildMode();
}

void ScalableWidget::onMousePressed(QMouseEvent *event)
{
    m_geometryAtPress = geometry();
    m_scaler->setScaleMode(roundedPointerPos(event->localPos()));
}

// The default isShouldScale() reads the mode, so the mode is reset last. A plain move changes the
// geometry too, but emits nothing.
void ScalableWidget::onMouseReleased(QMouseEvent *event)
{
    Q_UNUSED(event)
    if (geometry() != m_geometryAtPress && isShouldScale())
        emit geometryChanged();
    m_scaler->resetMode();
}

void ScalableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!isShouldScale()) {
        MoveableWidget::mouseMoveEvent(event);
        return;
    }
    // The scaler works in parent coordinates, which stay put while the widget's own origin shifts
    // during the drag.
    scaleToNewSize(mapToParent(roundedPointerPos(event->localPos())));
}

} // namespace LS
