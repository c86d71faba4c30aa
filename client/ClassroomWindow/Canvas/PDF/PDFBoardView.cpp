#include "PDFBoardView.h"

#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Canvas/PDF/PDFBook.h"

#include <QResizeEvent>

namespace LS {

PDFBoardView::PDFBoardView(PDFReader &reader, QWidget *parent)
    : BoardView(false, Qt::white, parent), m_reader(reader)
{
    init();
}

void PDFBoardView::init()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!getScene())
        return;
    m_book = new PDFBook(m_reader);
    getScene()->addItem(m_book);
}

void PDFBoardView::refresh()
{
    if (m_book)
        m_book->refresh();
}

int PDFBoardView::getPage() const
{
    return m_book ? m_book->getPage() : 0;
}

int PDFBoardView::getPageOffset() const
{
    return m_book ? m_book->getPageOffset() : 0;
}

int PDFBoardView::getPageHeight() const
{
    return m_book ? m_book->getPageHeight() : 0;
}

int PDFBoardView::getBookHeight() const
{
    return m_book ? m_book->getBookHeight() : 0;
}

QPointF PDFBoardView::convertOffsetToPosition(const BoardOffset &offset) const
{
    return pagedOffsetToPosition(offset, getPageHeight());
}

BoardOffset PDFBoardView::convertPositionToOffset(const QPointF &position, int page) const
{
    return pagedPositionToOffset(position, page, getPageHeight());
}

void PDFBoardView::resizeEvent(QResizeEvent *event)
{
    const int oldHeight = getBookHeight();
    const int oldPosition = getVerticalScrollBarPosition();
    // The plain view's resize: the board's own would size the scene to the view and
    // move the slider on the way.
    QGraphicsView::resizeEvent(event);
    if (width() < 1 || !m_book)
        return;
    m_book->adjust(width());
    getScene()->setSceneRect(m_book->rect());
    const int newHeight = getBookHeight();
    // Rounded: cut at every resize, the place would creep upwards.
    const int position =
        oldHeight == 0 ? 0 : int(qRound64(double(oldPosition) * newHeight / oldHeight));
    setVerticalScrollBarPosition(position);
    m_book->refresh();
    if (isVisible())
        markReady();
}

void PDFBoardView::showEvent(QShowEvent *event)
{
    BoardView::showEvent(event);
    // A board laid out while its window was hidden becomes ready when first shown, or its
    // waiting position and board objects would never be applied.
    if (width() >= 1 && m_book)
        markReady();
}

void PDFBoardView::markReady()
{
    if (m_ready)
        return;
    m_ready = true;
    emit ready();
}

} // namespace LS
