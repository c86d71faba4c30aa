/*
 * Turns the mouse events of a table view's viewport into a drag from one cell to another. A press
 * stores the source index and prepares the frame, moves show the frame and carry it along, and a
 * release reports the target and clears the source. Events are only watched and still reach the
 * view.
 */
#include "TableDragDelegate.h"

#include "PointerPos.h"

#include <QMouseEvent>
#include <QTableView>

namespace LS {

namespace {
constexpr int DragThreshold = 5;
}

TableDragDelegate::TableDragDelegate(QTableView *view) : QObject(view), m_view(view)
{
    connect(view, &QAbstractItemView::entered, this, &TableDragDelegate::procMouseEntered);
}

bool TableDragDelegate::isValidMove(const QPoint &pos) const
{
    // Strictly more than the threshold on either axis: after a press at (100, 100), (105, 105) is
    // no drag yet, but (106, 100) is.
    return qAbs(pos.x() - m_pressPos.x()) > DragThreshold ||
           qAbs(pos.y() - m_pressPos.y()) > DragThreshold;
}

void TableDragDelegate::procMouseEntered(QModelIndex index)
{
    // The frame is kept between drags, so after the first press this also runs for plain hovering.
    if (m_displayFrame)
        updateDisplayFrame(index);
}

// The view still sees every event. The type comes first: other events also arrive while the
// view is being destroyed, when it can no longer be asked for its viewport.
bool TableDragDelegate::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return false;
    if (watched != m_view->viewport())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress)
        procMousePressEvent(mouse);
    else if (type == QEvent::MouseButtonRelease)
        procMouseReleaseEvent(mouse);
    else
        procMouseMoveEvent(mouse);
    return false;
}

void TableDragDelegate::procMousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = roundedPointerPos(event->localPos());
    const QModelIndex index = m_view->indexAt(pos);
    if (!canMove(index))
        return;

    // Set before the frame is filled, so that setDisplayFrame() can read pressedIndex().
    m_pressedIndex = index;
    if (index.isValid()) {
        if (!m_displayFrame)
            m_displayFrame = createDisplayFrame();
        setDisplayFrame();
    }
    m_pressPos = pos;
}

void TableDragDelegate::procMouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::LeftButton || !m_pressedIndex.isValid() || !m_displayFrame)
        return;
    const QPoint pos = roundedPointerPos(event->localPos());
    // The distance decides only when the frame appears; once visible it follows the pointer even
    // back to the pressed spot.
    if (m_displayFrame->isHidden() && isValidMove(pos))
        m_displayFrame->show();
    m_displayFrame->move(pos);
}

void TableDragDelegate::procMouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = m_view->indexAt(roundedPointerPos(event->localPos()));
    if (index.isValid() && m_pressedIndex.isValid() && index != m_pressedIndex)
        onMouseRelease(index);
    if (m_displayFrame)
        m_displayFrame->hide();
    // Cleared only after onMouseRelease(), which can still read the source from pressedIndex().
    m_pressedIndex = QModelIndex();
}

} // namespace LS
