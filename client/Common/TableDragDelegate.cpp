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
    return qAbs(pos.x() - m_pressPos.x()) > DragThreshold ||
           qAbs(pos.y() - m_pressPos.y()) > DragThreshold;
}

void TableDragDelegate::procMouseEntered(QModelIndex index)
{
    if (m_displayFrame)
        updateDisplayFrame(index);
}

// The view still sees every event.
bool TableDragDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        procMousePressEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        procMouseReleaseEvent(static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseMove:
        procMouseMoveEvent(static_cast<QMouseEvent *>(event));
        break;
    default:
        break;
    }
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
    m_pressedIndex = QModelIndex();
}

} // namespace LS
