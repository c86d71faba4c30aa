#pragma once

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <QVector>

#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace LS {

class BoardAbstractWritingUnit;
class BoardDevicePixels;
template<typename Entry> class BoardMemoryBudget;

// The finished strokes of one writing layer, drawn into tiles of the device they are shown
// on. A paint copies the tiles in view, whatever the number of strokes under them: a board
// costs what its view covers, not what its strokes cover. Strokes lie in the order of their
// ink (BoardAbstractWritingUnit::getInkOrder()). One that joins on top of the others is drawn
// into the tiles kept, over what they hold, by the helpers when the frame's share is spent or
// they are drawing the tile; one that joins beneath some, or is taken out, has its area drawn
// again.
// A paint draws tiles only within its frame's share (BoardDrawingPool); the helper threads
// draw the others, which show once they are ready. Until then a tile shows what it had, and
// one not drawn yet for a new scale shows the tiles of the old scale, scaled.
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

    // Told the area (layer coordinates) of tiles the helpers have drawn, to repaint it.
    void setOnDrawn(std::function<void(const QRectF &)> drawn) { m_onDrawn = std::move(drawn); }

    // Each takes its place by its ink order. Their outlines and orders must not change while
    // they are here. Returns the area (layer coordinates) to repaint, where a stroke went
    // beneath others or is left to be drawn in later.
    QRectF add(const QVector<BoardAbstractWritingUnit *> &strokes);
    // Taken out; returns the area (layer coordinates) whose pixels change.
    QRectF remove(BoardAbstractWritingUnit *stroke);
    bool contains(const BoardAbstractWritingUnit *stroke) const;
    int count() const { return m_index.size(); }
    // The strokes here that reach into `area` (layer coordinates), in the order they are drawn.
    QVector<BoardAbstractWritingUnit *> strokesIn(const QRectF &area) const;

    // Paints the strokes in `area` (layer coordinates, the painter drawing in them).
    void paint(QPainter *painter, const QRectF &area);
    // Has the tiles of `area` that a paint with this painter is to show drawn, by the helpers
    // beyond the frame's share, without painting them: what is painted before the ink then
    // does not hold the helpers back.
    void drawAheadFor(QPainter *painter, const QRectF &area);
    // Gives every tile up; the strokes stay.
    void releaseTiles();
    // Whether the helpers are drawing tiles of it.
    bool isDrawingAhead() const { return m_jobs > 0; }

    static qint64 budget();
    static void setBudget(qint64 bytes);
    static qint64 usedBytes();
    // Tiles drawn from strokes, wholly or in part, since the program started: the work a
    // paint does beyond copying pixels.
    static quint64 tilesDrawn();
    // Of them, those the helpers drew.
    static quint64 tilesDrawnAhead();
    // Elements of strokes' outlines drawn into tiles since the program started, by the
    // helpers as well.
    static quint64 piecesDrawn();

    struct Tile;
    // A stroke as a tile's drawing reads it.
    struct Stroke;

private:
    struct Entry
    {
        BoardAbstractWritingUnit *stroke = nullptr;
        // Its area when it joined, in layer coordinates.
        QRectF area;
        quint64 order = 0;
        int elements = 0;
    };

    QRect deviceArea(const QRectF &layerArea) const;
    // The tiles kept that `area` (device pixels under the key) reaches into.
    template<typename Visit> void forTilesIn(const QRect &area, Visit visit) const;
    Tile *tileAt(const QPoint &index, bool &kept);
    // The strokes whose ink reaches into `reach` (device pixels), with what drawing them
    // needs; their outlines shared with the strokes, for this thread.
    QVector<Stroke> strokesReaching(const QRect &reach) const;
    // Draws what is marked in each tile afresh from the strokes, here.
    void redraw(const QVector<Tile *> &tiles, const QVector<Stroke> &strokes);
    // Has the helpers draw what is marked in each tile.
    void drawAhead(const QVector<Tile *> &tiles, std::shared_ptr<const QVector<Stroke>> strokes);
    // Has the helpers draw the strokes waiting on top of the tile over it.
    void drawOnTopAhead(Tile *tile);
    // Has the helpers draw with `draw` into a copy of the tile's pixels, shown once it is done.
    void startJob(Tile *tile, std::function<void(QImage &)> draw);
    void tileDrawn(Tile *tile, const QImage &image);
    void drawAsTheyAre(QPainter *painter, const QRectF &area) const;
    // paint() when `shown`, drawAheadFor() otherwise.
    void draw(QPainter *painter, const QRectF &area, bool shown);
    // Paints the tiles of the former key that lie under `tile`, scaled.
    void paintFormer(QPainter *painter, const Tile *tile) const;
    // The tiles become the former ones, shown until new ones are drawn for `key`.
    void changeKey(const QTransform &key);
    void releaseFormer();
    void dropTile(Tile *tile);
    void deleteTile(Tile *tile);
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
    // The tiles of the key before, by their index, while new ones are drawn.
    QHash<quint64, Tile *> m_former;
    QTransform m_formerKey;
    int m_jobs = 0;
    std::function<void(const QRectF &)> m_onDrawn;
};

} // namespace LS
