#include "PeerViewArea.h"

#include "PeerView.h"

#include <QDebug>

namespace LS {

PeerViewArea *PeerViewArea::getInstance()
{
    static PeerViewArea area;
    return &area;
}

void PeerViewArea::reset(const QSize &canvasSize)
{
    const QSize seat = PeerView::realPeerViewBigSizeForCanvas();
    if (canvasSize.width() < 0 || canvasSize.height() < 0 || seat.width() < 0 ||
        seat.height() < 0) {
        return;
    }
    // A canvas a few pixels wide gives seats of no size: no cells rather than a division by 0.
    m_rows = seat.height() > 0 ? canvasSize.height() / seat.height() : 0;
    m_columns = seat.width() > 0 ? canvasSize.width() / seat.width() : 0;
    m_free.clear();
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column)
            m_free.insert({row, column});
    }
}

PeerViewArea::PeerViewAreaPosition PeerViewArea::nextPosition()
{
    if (m_free.empty())
        return {};
    const PeerViewAreaPosition first = *m_free.begin();
    m_free.erase(m_free.begin());
    return first;
}

PeerViewArea::PeerViewAreaPosition PeerViewArea::clamped(PeerViewAreaPosition position) const
{
    if (position.row > m_rows)
        position.row = m_rows;
    else if (position.column > m_columns)
        position.column = m_columns;
    return position;
}

void PeerViewArea::addPosition(PeerViewAreaPosition position)
{
    qDebug().nospace() << "PeerViewArea::addPosition row :" << position.row
                       << " col :" << position.column;
    m_free.insert(clamped(position));
}

QPoint PeerViewArea::pointForPosition(PeerViewAreaPosition position) const
{
    const PeerViewAreaPosition cell = clamped(position);
    const QSize seat = PeerView::realPeerViewBigSizeForCanvas();
    return QPoint(cell.column * seat.width() + 1, cell.row * seat.height() + 1);
}

} // namespace LS
