#pragma once

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <QVector>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace LS {

class BoardAbstractWritingUnit;
template<typename Entry> class BoardMemoryBudget;

// The finished strokes of one writing layer, drawn into tiles of the device they are shown
// on. A paint copies the tiles in view, whatever the number of strokes under them: a board
// costs what its view covers, not what its strokes cover. Strokes lie in the order of their
// ink (BoardAbstractWritingUnit::getInkOrder()). One that joins on top of the others is drawn
// into the tiles kept; one that joins beneath some, or is taken out, has its area drawn again.
// All tiles share one memory budget; those of the current paint are kept over the others.
class BoardInkCache
{
public:
    // Device pixels along a tile's side.
    static const int kTileSize = 256;

    BoardInkCache() = default;
    ~BoardInkCache();
    BoardInkCache(const BoardInkCache &) = delete;
    BoardInkCache &operator=(const BoardInkCache &) = delete;

    // Each takes its place by its ink order. Their outlines and orders must not change while
    // they are here. Returns the area (layer coordinates) to repaint, where a stroke went
    // beneath others.
    QRectF add(const QVector<BoardAbstractWritingUnit *> &strokes);
    // Taken out; returns the area (layer coordinates) whose pixels change.
    QRectF remove(BoardAbstractWritingUnit *stroke);
    bool contains(const BoardAbstractWritingUnit *stroke) const;
    int count() const { return m_index.size(); }
    // The strokes here that reach into `area` (layer coordinates), in the order they are drawn.
    QVector<BoardAbstractWritingUnit *> strokesIn(const QRectF &area) const;

    // Paints the strokes in `area` (layer coordinates, the painter drawing in them).
    void paint(QPainter *painter, const QRectF &area);
    // Gives every tile up; the strokes stay.
    void releaseTiles();

    static qint64 budget();
    static void setBudget(qint64 bytes);
    static qint64 usedBytes();
    // Tiles drawn from strokes, wholly or in part, since the program started: the work a
    // paint does beyond copying pixels.
    static quint64 tilesDrawn();

    struct Tile;

private:
    struct Entry
    {
        BoardAbstractWritingUnit *stroke = nullptr;
        // Its area when it joined, in layer coordinates.
        QRectF area;
        quint64 order = 0;
    };

    QRect deviceArea(const QRectF &layerArea) const;
    // The tiles kept that `area` (device pixels under the key) reaches into.
    template<typename Visit> void forTilesIn(const QRect &area, Visit visit) const;
    Tile *tileAt(const QPoint &index, bool &kept);
    // Draws what is marked in each tile afresh from the strokes.
    void redraw(const QVector<Tile *> &tiles);
    void drawAsTheyAre(QPainter *painter, const QRectF &area) const;
    void dropTile(Tile *tile);
    // Marks `area` (layer coordinates) to be drawn afresh in the tiles kept; returns the
    // area whose pixels change.
    QRectF invalidate(const QRectF &area);
    // Takes `entries` in among the strokes by their order, leaving no holes.
    void merge(QVector<Entry> entries);
    void compact();
    // The stroke's entry, or the end.
    QVector<Entry>::iterator find(const BoardAbstractWritingUnit *stroke);
    // The budget all tiles share.
    static BoardMemoryBudget<Tile> &memory();
    // Takes a tile out of the budget, when it is in it.
    static void unlist(Tile *tile);

    // By their order; those taken out stay as holes until compacted.
    QVector<Entry> m_strokes;
    // Each stroke's order.
    QHash<const BoardAbstractWritingUnit *, quint64> m_index;
    int m_holes = 0;
    // By their index (tileKey).
    QHash<quint64, Tile *> m_tiles;
    QTransform m_key;
    bool m_hasKey = false;
};

} // namespace LS
