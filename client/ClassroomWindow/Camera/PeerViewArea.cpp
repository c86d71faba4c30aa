/*
 * Hands out seat-sized canvas cells and converts them to window coordinates. reset() builds the
 * grid and has to run first, as there are no cells before it. nextPosition() then takes cells from
 * an ordered set of free ones and addPosition() returns them. Taken cells are not recorded here:
 * the seats on the canvas are asked through PeerViewManager which cells they hold.
 */
#include "PeerViewArea.h"

#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/ClassroomWindow.h"

#include <QDebug>

#include <algorithm>

namespace LS {

namespace {

// The seats on the canvas that hold a cell.
QVector<PeerView *> cellHolders()
{
    QVector<PeerView *> holders;
    // GetInstance() would create a manager, so its existence is checked first.
    if (!PeerViewManager::IsCreated())
        return holders;
    for (PeerView *seat : PeerViewManager::GetInstance()->allOutsidePeerView()) {
        if (seat->holdsAreaPosition())
            holders.append(seat);
    }
    return holders;
}

} // namespace

PeerViewArea *PeerViewArea::getInstance()
{
    static PeerViewArea area;
    return &area;
}

void PeerViewArea::reset(const QSize &canvasSize)
{
    const QSize seat = PeerView::realPeerViewBigSizeForCanvas();
    // A negative size, such as that of a default QSize, leaves the old grid as it was.
    if (canvasSize.width() < 0 || canvasSize.height() < 0 || seat.width() < 0 ||
        seat.height() < 0) {
        return;
    }
    // A canvas a few pixels wide gives seats of no size: no cells rather than a division by 0.
    m_rows = seat.height() > 0 ? canvasSize.height() / seat.height() : 0;
    // Integer division drops the remainder: a canvas 1000 wide with seats 300 wide has 3 columns
    // and 100 pixels outside the grid.
    m_columns = seat.width() > 0 ? canvasSize.width() / seat.width() : 0;
    m_free.clear();
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column)
            m_free.insert({row, column});
    }
    // Seats stay on the canvas across a resize, so their cells stay taken.
    for (PeerView *holder : cellHolders()) {
        // Needs the new row and column counts. If 4 columns became 2, a seat in column 3 moves to
        // column 1; two seats may end up in one cell, and erasing it twice does no harm.
        const PeerViewAreaPosition cell = clamped(holder->areaPosition());
        holder->setAreaPosition(cell);
        m_free.erase(cell);
    }
}

PeerViewArea::PeerViewAreaPosition PeerViewArea::nextPosition()
{
    if (m_free.empty())
        return {};
    // The set is sorted by column, then row, so a 2x2 grid is filled as (0,0), (1,0), (0,1), (1,1)
    // in row, column order.
    const PeerViewAreaPosition first = *m_free.begin();
    m_free.erase(m_free.begin());
    return first;
}

PeerViewArea::PeerViewAreaPosition PeerViewArea::clamped(PeerViewAreaPosition position) const
{
    // The lower bound is applied last, so an empty grid gives 0 and not -1. With 3 rows, row 5
    // becomes 2.
    position.row = std::max(0, std::min(position.row, m_rows - 1));
    position.column = std::max(0, std::min(position.column, m_columns - 1));
    return position;
}

void PeerViewArea::addPosition(PeerViewAreaPosition position)
{
    qDebug().nospace() << "PeerViewArea::addPosition row :" << position.row
                       << " col :" << position.column;
    // clamped() gives row 0, column 0 for an empty grid, which would otherwise be entered as a
    // free cell.
    if (m_rows < 1 || m_columns < 1)
        return;
    const PeerViewAreaPosition cell = clamped(position);
    // Without free cells seats share the top-left one; it is free only when the last leaves.
    const QVector<PeerView *> holders = cellHolders();
    // A seat giving up its cell must already have left the canvas or stopped holding it, or it
    // counts as a holder itself.
    const bool stillHeld = std::any_of(holders.cbegin(), holders.cend(), [&](PeerView *holder) {
        return holder->areaPosition() == cell;
    });
    if (!stillHeld)
        m_free.insert(cell);
}

int PeerViewArea::canvasTopInWindow()
{
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom)
        return 0;
    return std::max(0, classroom->getCameraViewSize().height()) +
           std::max(0, classroom->getTitleBarSize().height());
}

QPoint PeerViewArea::pointForPosition(PeerViewAreaPosition position) const
{
    const PeerViewAreaPosition cell = clamped(position);
    const QSize seat = PeerView::realPeerViewBigSizeForCanvas();
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    const int canvasLeft = classroom ? classroom->getCanvasViewPos().x() : 0;
    // One pixel inside the cell's corner. With seats of 320x180, canvas left 10 and top 100, row
    // 1, column 2 gives (651, 281).
    return QPoint(cell.column * seat.width() + canvasLeft + 1,
                  cell.row * seat.height() + canvasTopInWindow() + 1);
}

} // namespace LS
