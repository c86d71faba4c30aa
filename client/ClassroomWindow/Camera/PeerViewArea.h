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
    };

    static PeerViewArea *getInstance();

    // A new grid for a canvas of that size; every cell is free again.
    void reset(const QSize &canvasSize);
    // Takes the first free cell (leftmost column first, then topmost row); row 0,
    // column 0 when none is free, without taking it.
    PeerViewAreaPosition nextPosition();
    void addPosition(PeerViewAreaPosition position);
    // The cell's top-left corner in the classroom window.
    QPoint pointForPosition(PeerViewAreaPosition position) const;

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
    PeerViewAreaPosition clamped(PeerViewAreaPosition position) const;

    int m_rows = 0;
    int m_columns = 0;
    std::set<PeerViewAreaPosition, ColumnFirst> m_free;
};

} // namespace LS
