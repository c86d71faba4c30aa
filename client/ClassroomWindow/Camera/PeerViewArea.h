#pragma once

#include <QPoint>
#include <QSize>

#include <set>

namespace LS {

// The grid of canvas cells that seats fall into, one seat-sized cell each. Only the
// free cells are kept; a seat on the canvas holds its cell until it leaves the canvas.
class PeerViewArea
{
public:
    struct PeerViewAreaPosition
    {
        int row = 0;
        int column = 0;

        bool operator==(const PeerViewAreaPosition &other) const
        {
            return row == other.row && column == other.column;
        }
    };

    static PeerViewArea *getInstance();

    // A new grid for a canvas of that size. Every cell is free again except those of
    // seats still on the canvas, which keep theirs (moved into the grid when it shrank).
    void reset(const QSize &canvasSize);
    // Takes the first free cell (leftmost column first, then topmost row); row 0,
    // column 0 when none is free, without taking it.
    PeerViewAreaPosition nextPosition();
    // Gives a cell back; it stays taken while another seat on the canvas still holds it.
    void addPosition(PeerViewAreaPosition position);
    // The cell's top-left corner in the classroom window.
    QPoint pointForPosition(PeerViewAreaPosition position) const;
    // The canvas's upper edge in the classroom window: the heights of the camera strip
    // and the title bar, either counting 0 while the window lacks it; 0 without a window.
    static int canvasTopInWindow();
    // The nearest cell of the grid; row 0, column 0 while the grid has no cells.
    PeerViewAreaPosition clamped(PeerViewAreaPosition position) const;

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int freeCount() const { return int(m_free.size()); }

private:
    struct ColumnFirst
    {
        bool operator()(const PeerViewAreaPosition &a, const PeerViewAreaPosition &b) const
        {
            return a.column != b.column ? a.column < b.column : a.row < b.row;
        }
    };

    PeerViewArea() = default;

    int m_rows = 0;
    int m_columns = 0;
    std::set<PeerViewAreaPosition, ColumnFirst> m_free;
};

} // namespace LS
