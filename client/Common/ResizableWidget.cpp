/*
 * Turns mouse input into moving or resizing the widget. A resize recomputes the hit regions, a
 * press looks up the one under the pointer and stores its action, mouse moves apply that action,
 * and the release reports a change and clears it. Between drags the same lookup only picks the
 * cursor. Regions use local coordinates, the geometry uses the parent's, and moving uses screen
 * positions.
 */
#include "ResizableWidget.h"

#include "PointerPos.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QResizeEvent>

namespace LS {

namespace {
// A size with a negative side, such as the default (-1, -1), means not given; zero counts as
// given.
bool bothSet(const QSize &size)
{
    return size.width() >= 0 && size.height() >= 0;
}
} // namespace

ResizableWidget::ResizableWidget(int borderMargin,
                                 int titlebarHeight,
                                 QWidget *parent,
                                 const QSize &size,
                                 const QSize &minimumSize,
                                 const QSize &maximumSize)
    : QWidget(parent), m_borderMargin(borderMargin), m_titlebarHeight(titlebarHeight)
{
    setMouseTracking(true);
    // Watching itself before it has children lets the filter see each one being added.
    installEventFilter(this);
    if (bothSet(size))
        resize(size);
    if (bothSet(minimumSize))
        setMinimumSize(minimumSize);
    if (bothSet(maximumSize))
        setMaximumSize(maximumSize);
}

ResizableWidget::Action ResizableWidget::getActionFromPoint(const QPoint &p) const
{
    const std::pair<const QRect &, Action> regions[] = {
        {m_topRect, ResizeTop},
        {m_leftRect, ResizeLeft},
        {m_rightRect, ResizeRight},
        {m_bottomRect, ResizeBottom},
        {m_topLeftRect, ResizeTopLeft},
        {m_topRightRect, ResizeTopRight},
        {m_bottomLeftRect, ResizeBottomLeft},
        {m_bottomRightRect, ResizeBottomRight},
        {m_titleRect, Move},
    };
    // Borders and corners come before the title area, so they win where a small widget makes them
    // overlap.
    for (const auto &region : regions) {
        if (region.first.contains(p))
            return region.second;
    }
    return NoAction;
}

void ResizableWidget::setCursorFromAction(Action action)
{
    if (!m_resizable) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    switch (action) {
    case ResizeTop:
    case ResizeBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case ResizeLeft:
    case ResizeRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case ResizeTopLeft:
    case ResizeBottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case ResizeTopRight:
    case ResizeBottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

// Takes a point in parent coordinates, the frame of geometry(). The QRect setters move only the
// named edges, so the opposite ones stay: taking the right edge of a rectangle spanning x 100 to
// 299 to x 349 makes it 250 wide.
void ResizableWidget::setGeometryFromPoint(const QPoint &p)
{
    QRect g = geometry();
    switch (m_action) {
    case ResizeTop:
        g.setTop(p.y());
        break;
    case ResizeLeft:
        g.setLeft(p.x());
        break;
    case ResizeRight:
        g.setRight(p.x());
        break;
    case ResizeBottom:
        g.setBottom(p.y());
        break;
    case ResizeTopLeft:
        g.setTopLeft(p);
        break;
    case ResizeTopRight:
        g.setTopRight(p);
        break;
    case ResizeBottomLeft:
        g.setBottomLeft(p);
        break;
    case ResizeBottomRight:
        g.setBottomRight(p);
        break;
    default:
        return;
    }
    setGeometry(g);
}

// Children get the arrow, whatever resize cursor the border last showed.
bool ResizableWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::ChildAdded) {
        // The child may still be under construction here, so only its QObject side is used.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    } else if (watched != this && event->type() == QEvent::Enter) {
        setCursor(Qt::ArrowCursor);
    }
    return QWidget::eventFilter(watched, event);
}

void ResizableWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    const Action action = getActionFromPoint(roundedPointerPos(event->localPos()));
    if (isMoveAction(action))
        m_action = m_movable ? action : NoAction;
    else if (isResizeAction(action))
        m_action = m_resizable ? action : NoAction;
    else
        m_action = NoAction;

    if (isMoving()) {
        // The offset stays constant through the drag: with the widget at (100, 50) and a press at
        // screen (130, 60) it is (-30, -10), so a pointer at (180, 90) puts the widget at (150,
        // 80).
        m_pressOffset = pos() - roundedPointerPos(event->screenPos());
        m_posAtPress = pos();
    } else if (isResizing()) {
        m_sizeAtPress = size();
    }
}

void ResizableWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint local = roundedPointerPos(event->localPos());
    // During a drag the cursor follows the stored action, since a fast pointer can leave the
    // region it started in.
    setCursorFromAction(m_action != NoAction ? m_action : getActionFromPoint(local));
    if (isMoving())
        move(roundedPointerPos(event->screenPos()) + m_pressOffset);
    else if (isResizing())
        setGeometryFromPoint(mapToParent(local));
}

void ResizableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // These tests need the stored action, so it is cleared after them. A click, or a drag that
    // ends where it began, emits nothing.
    if (isMoving() && pos() != m_posAtPress)
        emit moved();
    else if (isResizing() && size() != m_sizeAtPress)
        emit resized();
    m_action = NoAction;
}

void ResizableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int m = m_borderMargin;
    const int w = width();
    const int h = height();
    const int t = m_titlebarHeight;
    // QRect's two-point form includes both corners, hence the - 1 terms. With margin 5, title
    // height 30 and a 200 by 100 widget, the top border is (5, 0) to (194, 4) and the title area
    // (5, 5) to (194, 34). A zero margin leaves the border regions empty.
    m_topRect = QRect(QPoint(m, 0), QPoint(w - m - 1, m - 1));
    m_leftRect = QRect(QPoint(0, m), QPoint(m - 1, h - m - 1));
    m_rightRect = QRect(QPoint(w - m, m), QPoint(w - 1, h - m - 1));
    m_bottomRect = QRect(QPoint(m, h - m), QPoint(w - m - 1, h - 1));
    m_topLeftRect = QRect(QPoint(0, 0), QPoint(m - 1, m - 1));
    m_topRightRect = QRect(QPoint(w - m, 0), QPoint(w - 1, m - 1));
    m_bottomLeftRect = QRect(QPoint(0, h - m), QPoint(m - 1, h - 1));
    m_bottomRightRect = QRect(QPoint(w - m, h - m), QPoint(w - 1, h - 1));
    m_titleRect = QRect(QPoint(m, m), QPoint(w - m - 1, m - 1 + t));
}

} // namespace LS
