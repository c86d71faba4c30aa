/*
 * Stacks equal pages in one tall scene and turns them by moving the vertical scroll bar;
 * setPages() takes the page size from the view, and setPage() and the offset conversions rely on
 * it.
 */
#include "LayerBoardView.h"

#include "ClassroomWindow/Board/BoardScene.h"

#include <QWheelEvent>

namespace LS {

LayerBoardView::LayerBoardView(QWidget *parent) : BoardView(true, Qt::transparent, parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void LayerBoardView::setPages(int n)
{
    if (n <= 0)
        return;
    m_pages = n;
    setPageDetail(n, 0);
    m_pageWidth = width();
    m_pageHeight = height();
    // Three pages in a view 600 high make a scene 1800 high; the cast multiplies in floating
    // point, so the product cannot overflow an int.
    getScene()->setSceneRect(0, 0, m_pageWidth, static_cast<qreal>(m_pages) * m_pageHeight);
    emit ready();
}

void LayerBoardView::setPage(int p)
{
    // Until setPages() has run m_pages is 0, so any page is refused.
    if (p < 0 || p >= m_pages)
        return;
    m_page = p;
    setVerticalScrollBarPosition(p * m_pageHeight);
}

bool LayerBoardView::isReady() const
{
    return m_pages != 0;
}

QPointF LayerBoardView::convertOffsetToPosition(const BoardOffset &offset) const
{
    return pagedOffsetToPosition(offset, m_pageHeight);
}

BoardOffset LayerBoardView::convertPositionToOffset(const QPointF &position, int page) const
{
    return pagedPositionToOffset(position, page, m_pageHeight);
}

void LayerBoardView::wheelEvent(QWheelEvent *event)
{
    // The page changes only through setPage().
    event->accept();
}

// Keys go straight to QGraphicsView, past any handling in BoardView.
void LayerBoardView::keyPressEvent(QKeyEvent *event)
{
    QGraphicsView::keyPressEvent(event);
}

void LayerBoardView::keyReleaseEvent(QKeyEvent *event)
{
    QGraphicsView::keyReleaseEvent(event);
}

void LayerBoardView::resizeEvent(QResizeEvent *event)
{
    resizePages(event, m_pages, m_pageWidth, m_pageHeight);
}

} // namespace LS
