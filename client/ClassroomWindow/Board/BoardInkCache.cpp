#include "BoardInkCache.h"

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardDevicePixels.h"
#include "ClassroomWindow/Board/BoardDrawingPool.h"
#include "ClassroomWindow/Board/BoardMemoryBudget.h"
#include "ClassroomWindow/Board/BoardStrokePicture.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace LS {

struct BoardInkCache::Stroke
{
    QPainterPath outline;
    QPen pen;
    BoardStrokePicture::Widths widths;
    // Device pixels under the key.
    QRect area;
    int elements = 0;
};

struct BoardInkCache::Tile
{
    BoardInkCache *owner = nullptr;
    QPoint index;
    // Null while no ink reaches it.
    QImage image;
    // Whether it was drawn since it was made: its pixels show what they are meant to, but
    // for what is marked.
    bool drawn = false;
    // Device pixels (under the key) still to be drawn from the strokes.
    QRegion dirty;
    // The helpers' job drawing it (0: none).
    quint64 job = 0;
    // Strokes that joined on top while the helpers drew it, to be drawn over what they hand
    // back: each stroke costs its own pieces, not the area's strokes all over again. Empty
    // while no job runs.
    QVector<BoardInkCache::Stroke> onTop;
    BoardMemoryBudget<Tile>::Place place;
};

namespace {

using Tile = BoardInkCache::Tile;
using Stroke = BoardInkCache::Stroke;

quint64 g_tilesDrawn = 0;
quint64 g_tilesDrawnAhead = 0;
// Counted by the helpers too.
std::atomic<quint64> g_piecesDrawn{0};

const qint64 kTileBytes = qint64(BoardInkCache::kTileSize) * BoardInkCache::kTileSize * 4;
// Antialiasing reaches a pixel beyond the ink, and a pen of no width draws one.
const int kEdgePixels = 2;
// Device pixels further out than this are on no screen.
const qreal kFarthestPixel = 1 << 28;
// A paint needs fewer tiles than this; a board scaled so far up that it needs more is drawn
// as its strokes are.
const int kMostTilesAPaint = 4096;
// Fewer tiles than this are drawn on this thread alone.
const int kMinParallelTiles = 3;

quint64 tileKey(const QPoint &index)
{
    return quint64(quint32(index.x())) << 32 | quint32(index.y());
}

int tileOf(int pixel)
{
    return int(std::floor(double(pixel) / BoardInkCache::kTileSize));
}

QRect tileRect(const QPoint &index)
{
    return QRect(index * BoardInkCache::kTileSize,
                 QSize(BoardInkCache::kTileSize, BoardInkCache::kTileSize));
}

QRect tileRect(const Tile *tile)
{
    return tileRect(tile->index);
}

// Painting through a second image on the tile's pixels lets the paint engine's buffers,
// which grow with the largest path it stroked, go with the painter.
QImage pixelsOf(QImage &image)
{
    return QImage(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                  image.format());
}

// What `pixels` of the device show, their antialiased edges included, in layer coordinates
// (`fromDevice` maps device pixels back to the layer).
QRectF layerReach(const QTransform &fromDevice, const QRect &pixels)
{
    return fromDevice.mapRect(
        QRectF(pixels.adjusted(-kEdgePixels, -kEdgePixels, kEdgePixels, kEdgePixels)));
}

// Whether two rectangles meet, edges included: the area of a straight stroke along an axis may
// have no width or no height, which QRectF::intersects() refuses.
bool meets(const QRectF &a, const QRectF &b)
{
    return a.left() <= b.right() && a.right() >= b.left() && a.top() <= b.bottom() &&
           a.bottom() >= b.top();
}

QTransform keyFrom(const QTransform &key, const QPoint &origin)
{
    return QTransform(key.m11(), 0, 0, key.m22(), key.dx() - origin.x(), key.dy() - origin.y());
}

bool allocateTile(QImage &image)
{
    image = QImage(BoardInkCache::kTileSize, BoardInkCache::kTileSize,
                   QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    return true;
}

// What drawing `stroke`, whose ink covers `area` (device pixels), needs; an outline of its own
// when `detach`, to hand to the helpers.
Stroke strokeOf(const BoardAbstractWritingUnit *stroke, const QRect &area, bool detach)
{
    const QPainterPath outline = stroke->outline();
    return {detach ? BoardStrokePicture::detached(outline) : outline, stroke->getPen(),
            stroke->getWidths(), area, outline.elementCount()};
}

// Strokes `outline` over what `painter` (on a tile at `origin`) holds, as far as its ink
// reaches into the tile (`reach`, layer coordinates).
void drawOver(QPainter &painter,
              const QTransform &key,
              const QPoint &origin,
              const QRectF &reach,
              const QPainterPath &outline,
              const QPen &pen,
              const BoardStrokePicture::Widths &widths)
{
    painter.save();
    painter.setTransform(keyFrom(key, origin));
    BoardStrokePicture::drawStrokeIn(painter, outline, pen, widths, reach);
    painter.restore();
    g_piecesDrawn += quint64(outline.elementCount());
}

// Draws `strokes` over `image`, a tile at `index`, in their order. Any thread.
void drawOnTop(QImage &image,
               const QPoint &index,
               const QTransform &key,
               const QVector<Stroke> &strokes)
{
    if (strokes.isEmpty() || (image.isNull() && !allocateTile(image)))
        return;
    const QPoint origin = index * BoardInkCache::kTileSize;
    const QRectF reach = layerReach(key.inverted(), tileRect(index));
    QImage pixels = pixelsOf(image);
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Stroke &stroke : strokes)
        drawOver(painter, key, origin, reach, stroke.outline, stroke.pen, stroke.widths);
}

// Draws what `dirty` (device pixels under `key`) marks in `image`, a tile at `index`, afresh
// from the strokes that reach into it: cleared, then each stroke's pieces there. Any thread.
void drawTile(QImage &image,
              const QPoint &index,
              const QRegion &dirty,
              const QTransform &key,
              const QVector<Stroke> &strokes)
{
    const QRect bounds = dirty.boundingRect();
    const bool inked = std::any_of(strokes.cbegin(), strokes.cend(), [&bounds](const Stroke &s) {
        return s.area.intersects(bounds);
    });
    // A tile no ink reaches needs no pixels.
    if (image.isNull() && !inked)
        return;
    // A tile just made is clear already.
    const bool made = image.isNull();
    if (made && !allocateTile(image))
        return;
    const QPoint origin = index * BoardInkCache::kTileSize;
    const QRegion local = dirty.translated(-origin);
    QImage pixels = pixelsOf(image);
    QPainter painter(&pixels);
    if (!made) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : local)
            painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setClipRegion(local);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(keyFrom(key, origin));
    const QRectF reach = layerReach(key.inverted(), bounds);
    for (const Stroke &stroke : strokes) {
        if (!stroke.area.intersects(bounds))
            continue;
        BoardStrokePicture::drawStrokeIn(painter, stroke.outline, stroke.pen, stroke.widths,
                                         reach);
        g_piecesDrawn += quint64(stroke.elements);
    }
}

} // namespace

BoardMemoryBudget<Tile> &BoardInkCache::memory()
{
    // Two views of a full-HD board at a device pixel ratio of 2 and more.
    static BoardMemoryBudget<Tile> budget(
        &Tile::place, [](Tile *tile) { tile->owner->dropTile(tile); }, qint64(64) << 20, 0);
    return budget;
}

BoardInkCache::~BoardInkCache()
{
    releaseTiles();
}

qint64 BoardInkCache::budget()
{
    return memory().budget();
}

void BoardInkCache::setBudget(qint64 bytes)
{
    memory().setBudget(bytes);
}

qint64 BoardInkCache::usedBytes()
{
    return memory().usedBytes();
}

quint64 BoardInkCache::tilesDrawn()
{
    return g_tilesDrawn;
}

quint64 BoardInkCache::tilesDrawnAhead()
{
    return g_tilesDrawnAhead;
}

quint64 BoardInkCache::piecesDrawn()
{
    return g_piecesDrawn;
}

bool BoardInkCache::contains(const BoardAbstractWritingUnit *stroke) const
{
    return m_index.contains(stroke);
}

QRect BoardInkCache::deviceArea(const QRectF &layerArea) const
{
    const QRectF far(QPointF(-kFarthestPixel, -kFarthestPixel),
                     QPointF(kFarthestPixel, kFarthestPixel));
    const QRectF area = m_key.mapRect(layerArea);
    // What lies beyond any screen is on no tile.
    if (!(area.right() >= far.left() && area.left() <= far.right() && area.bottom() >= far.top() &&
          area.top() <= far.bottom()))
        return QRect();
    const QRectF onScreens(
        QPointF(qMax(area.left(), far.left()), qMax(area.top(), far.top())),
        QPointF(qMin(area.right(), far.right()), qMin(area.bottom(), far.bottom())));
    return onScreens.toAlignedRect().adjusted(-kEdgePixels, -kEdgePixels, kEdgePixels, kEdgePixels);
}

template<typename Visit> void BoardInkCache::forTilesIn(const QRect &area, Visit visit) const
{
    if (area.isEmpty() || m_tiles.isEmpty())
        return;
    const qint64 across = qint64(tileOf(area.right())) - tileOf(area.left()) + 1;
    const qint64 down = qint64(tileOf(area.bottom())) - tileOf(area.top()) + 1;
    if (across * down > m_tiles.size()) {
        for (Tile *tile : m_tiles) {
            if (tileRect(tile).intersects(area))
                visit(tile);
        }
        return;
    }
    for (int y = tileOf(area.top()); y <= tileOf(area.bottom()); ++y) {
        for (int x = tileOf(area.left()); x <= tileOf(area.right()); ++x) {
            if (Tile *tile = m_tiles.value(tileKey(QPoint(x, y))))
                visit(tile);
        }
    }
}

QRectF BoardInkCache::add(const QVector<BoardAbstractWritingUnit *> &strokes)
{
    // Per tile kept, the new strokes on top that reach into it.
    QHash<Tile *, QVector<BoardAbstractWritingUnit *>> reached;
    // Those that go beneath others.
    QVector<Entry> beneath;
    QRectF later;
    for (BoardAbstractWritingUnit *stroke : strokes) {
        if (!stroke || m_index.contains(stroke))
            continue;
        const Entry entry{stroke, stroke->rect(), stroke->getInkOrder(),
                          stroke->outline().elementCount()};
        m_index.insert(stroke, entry.order);
        if (!m_strokes.isEmpty() && entry.order < m_strokes.last().order) {
            beneath.append(entry);
            continue;
        }
        m_strokes.append(entry);
        if (!m_hasKey)
            continue;
        const QRect pixels = deviceArea(entry.area);
        bool marked = false;
        forTilesIn(pixels, [&](Tile *tile) {
            if (tile->job != 0) {
                // Drawn over what the helpers hand back.
                tile->onTop.append(strokeOf(stroke, pixels, true));
                marked = true;
            } else if (!tile->drawn || (tile->image.isNull() && !allocateTile(tile->image))) {
                // A tile not drawn yet takes it when it is drawn; one no ink reached had no
                // pixels.
                tile->dirty += pixels.intersected(tileRect(tile));
                marked = true;
            } else {
                reached[tile].append(stroke);
            }
        });
        if (marked)
            later |= m_key.inverted().mapRect(QRectF(pixels));
    }
    const QTransform fromDevice = m_key.inverted();
    for (auto it = reached.begin(); it != reached.end(); ++it) {
        Tile *tile = it.key();
        const QPoint origin = tile->index * kTileSize;
        const QRectF reach = layerReach(fromDevice, tileRect(tile));
        QVector<Stroke> ahead;
        {
            QImage pixels = pixelsOf(tile->image);
            QPainter painter(&pixels);
            painter.setRenderHint(QPainter::Antialiasing);
            for (BoardAbstractWritingUnit *stroke : it.value()) {
                if (ahead.isEmpty()) {
                    // The pixels the stroke was shown with, when it has them for this device.
                    if (stroke->drawPictureOnto(painter, m_key, origin))
                        continue;
                    // Stroked here within the frame's share.
                    if (BoardDrawingPool::takeFrameShare(stroke->outline().elementCount())) {
                        drawOver(painter, m_key, origin, reach, stroke->outline(), stroke->getPen(),
                                 stroke->getWidths());
                        continue;
                    }
                }
                // Otherwise the helpers draw it over the tile, and those after it to keep
                // their order.
                const QRect pixels = deviceArea(stroke->rect());
                ahead.append(strokeOf(stroke, pixels, true));
                later |= fromDevice.mapRect(QRectF(pixels.intersected(tileRect(tile))));
            }
        }
        if (!ahead.isEmpty()) {
            tile->onTop = std::move(ahead);
            drawOnTopAhead(tile);
        }
    }
    if (!beneath.isEmpty()) {
        merge(beneath);
        for (const Entry &entry : qAsConst(beneath))
            later |= invalidate(entry.area);
    }
    return later;
}

QVector<BoardInkCache::Entry>::iterator BoardInkCache::find(const BoardAbstractWritingUnit *stroke)
{
    const auto it = m_index.constFind(stroke);
    if (it == m_index.constEnd())
        return m_strokes.end();
    const quint64 order = *it;
    const auto at = std::lower_bound(m_strokes.begin(), m_strokes.end(), order,
                                     [](const Entry &entry, quint64 o) { return entry.order < o; });
    // Strokes of one order are told apart by the stroke.
    for (auto entry = at; entry != m_strokes.end() && entry->order == order; ++entry) {
        if (entry->stroke == stroke)
            return entry;
    }
    return m_strokes.end();
}

QRectF BoardInkCache::remove(BoardAbstractWritingUnit *stroke)
{
    const auto entry = find(stroke);
    if (entry == m_strokes.end())
        return QRectF();
    const QRectF area = entry->area;
    entry->stroke = nullptr;
    m_index.remove(stroke);
    ++m_holes;
    if (m_holes * 2 > m_strokes.size())
        compact();
    return invalidate(area);
}

QRectF BoardInkCache::invalidate(const QRectF &area)
{
    if (!m_hasKey)
        return area;
    const QRect pixels = deviceArea(area);
    forTilesIn(pixels, [&](Tile *tile) { tile->dirty += pixels.intersected(tileRect(tile)); });
    return m_key.inverted().mapRect(QRectF(pixels));
}

void BoardInkCache::merge(QVector<Entry> entries)
{
    const auto byOrder = [](const Entry &a, const Entry &b) { return a.order < b.order; };
    std::stable_sort(entries.begin(), entries.end(), byOrder);
    QVector<Entry> merged;
    merged.reserve(m_strokes.size() - m_holes + entries.size());
    auto next = entries.cbegin();
    for (const Entry &entry : qAsConst(m_strokes)) {
        if (!entry.stroke)
            continue;
        for (; next != entries.cend() && next->order < entry.order; ++next)
            merged.append(*next);
        merged.append(entry);
    }
    for (; next != entries.cend(); ++next)
        merged.append(*next);
    m_strokes = merged;
    m_holes = 0;
}

void BoardInkCache::compact()
{
    merge({});
}

QVector<BoardAbstractWritingUnit *> BoardInkCache::strokesIn(const QRectF &area) const
{
    QVector<BoardAbstractWritingUnit *> strokes;
    for (const Entry &entry : m_strokes) {
        if (entry.stroke && entry.area.intersects(area))
            strokes.append(entry.stroke);
    }
    return strokes;
}

BoardInkCache::Tile *BoardInkCache::tileAt(const QPoint &index, bool &kept)
{
    if (Tile *tile = m_tiles.value(tileKey(index))) {
        memory().touch(tile);
        kept = true;
        return tile;
    }
    auto *tile = new Tile;
    tile->owner = this;
    tile->index = index;
    tile->dirty = QRegion(tileRect(tile));
    // Room is made from the tiles that the current paint does not show; its pixels come
    // when it is drawn.
    kept = memory().makeRoom(kTileBytes);
    if (kept) {
        memory().enlist(tile);
        memory().count(kTileBytes);
        m_tiles.insert(tileKey(index), tile);
    }
    return tile;
}

void BoardInkCache::unlist(Tile *tile)
{
    if (memory().unlist(tile))
        memory().count(-kTileBytes);
}

void BoardInkCache::deleteTile(Tile *tile)
{
    if (tile->job != 0) {
        BoardDrawingPool::withdraw(tile->job);
        --m_jobs;
    }
    unlist(tile);
    delete tile;
}

void BoardInkCache::dropTile(Tile *tile)
{
    const quint64 key = tileKey(tile->index);
    if (m_tiles.value(key) == tile)
        m_tiles.remove(key);
    else if (m_former.value(key) == tile)
        m_former.remove(key);
    deleteTile(tile);
}

void BoardInkCache::releaseTiles()
{
    for (Tile *tile : qAsConst(m_tiles))
        deleteTile(tile);
    m_tiles.clear();
    releaseFormer();
}

void BoardInkCache::releaseFormer()
{
    for (Tile *tile : qAsConst(m_former))
        deleteTile(tile);
    m_former.clear();
}

void BoardInkCache::changeKey(const QTransform &key)
{
    // The former tiles stand in for new ones until these are drawn; older ones go. A tile
    // the helpers still draw has nothing to show.
    releaseFormer();
    for (Tile *tile : qAsConst(m_tiles)) {
        if (tile->job != 0 || !tile->drawn || tile->image.isNull())
            deleteTile(tile);
        else
            m_former.insert(tileKey(tile->index), tile);
    }
    m_tiles.clear();
    m_formerKey = m_key;
    m_key = key;
    m_hasKey = true;
}

QVector<Stroke> BoardInkCache::strokesReaching(const QRect &reach) const
{
    QVector<Stroke> strokes;
    if (reach.isEmpty())
        return strokes;
    // A board holds many more strokes than reach into a paint: those whose area lies clear of
    // `reach` in the layer's coordinates are passed over before their device pixels are worked
    // out. The margin holds the device area's edge pixels and its rounding, with a pixel to
    // spare for the mapping back.
    const int margin = kEdgePixels + 2;
    const QRectF near =
        m_key.inverted().mapRect(QRectF(reach.adjusted(-margin, -margin, margin, margin)));
    for (const Entry &entry : m_strokes) {
        if (!entry.stroke || !meets(entry.area, near))
            continue;
        const QRect area = deviceArea(entry.area);
        if (!area.intersects(reach))
            continue;
        strokes.append(strokeOf(entry.stroke, area, false));
    }
    return strokes;
}

void BoardInkCache::redraw(const QVector<Tile *> &tiles, const QVector<Stroke> &strokes)
{
    if (tiles.isEmpty())
        return;
    // Each tile is drawn by one thread; the strokes' paths are only read.
    const auto draw = [&](int i) {
        Tile *tile = tiles.at(i);
        drawTile(tile->image, tile->index, tile->dirty, m_key, strokes);
    };
    if (tiles.size() >= kMinParallelTiles)
        BoardDrawingPool::forEachInParallel(tiles.size(), draw, 1);
    else
        for (int i = 0; i < tiles.size(); ++i)
            draw(i);
    for (Tile *tile : tiles) {
        tile->dirty = QRegion();
        tile->drawn = true;
    }
    g_tilesDrawn += quint64(tiles.size());
}

void BoardInkCache::drawAhead(const QVector<Tile *> &tiles,
                              std::shared_ptr<const QVector<Stroke>> strokes)
{
    const QTransform key = m_key;
    for (Tile *tile : tiles) {
        const QRegion dirty = tile->dirty;
        tile->dirty = QRegion();
        const QPoint index = tile->index;
        startJob(tile, [index, dirty, key, strokes](QImage &image) {
            drawTile(image, index, dirty, key, *strokes);
        });
    }
}

void BoardInkCache::drawOnTopAhead(Tile *tile)
{
    const QVector<Stroke> strokes = std::move(tile->onTop);
    tile->onTop.clear();
    const QPoint index = tile->index;
    const QTransform key = m_key;
    startJob(tile, [index, key, strokes](QImage &image) { drawOnTop(image, index, key, strokes); });
}

void BoardInkCache::startJob(Tile *tile, std::function<void(QImage &)> draw)
{
    // The helper takes the pixels it keeps from a copy of its own.
    const QImage base = tile->image;
    ++m_jobs;
    tile->job = BoardDrawingPool::start(
        [base, draw = std::move(draw)] {
            QImage image = base;
            draw(image);
            return image;
        },
        [this, tile](QImage image) { tileDrawn(tile, image); });
}

void BoardInkCache::tileDrawn(Tile *tile, const QImage &image)
{
    tile->job = 0;
    --m_jobs;
    ++g_tilesDrawn;
    ++g_tilesDrawnAhead;
    // Null when no ink reached it after all.
    tile->image = image;
    tile->drawn = true;
    // What joined on top meanwhile goes over it; an area marked meanwhile is drawn afresh
    // afterwards, at a paint.
    if (!tile->onTop.isEmpty())
        drawOnTopAhead(tile);
    if (m_onDrawn)
        m_onDrawn(m_key.inverted().mapRect(QRectF(tileRect(tile))));
}

void BoardInkCache::drawAsTheyAre(QPainter *painter, const QRectF &area) const
{
    for (BoardAbstractWritingUnit *stroke : strokesIn(area))
        BoardStrokePicture::drawStroke(*painter, stroke->outline(), stroke->getPen(),
                                       stroke->getWidths());
}

void BoardInkCache::paintFormer(QPainter *painter, const Tile *tile) const
{
    if (m_former.isEmpty())
        return;
    // Where the new tile lies, in the layer's coordinates, and the former tiles there.
    const QRectF layerArea = m_key.inverted().mapRect(QRectF(tileRect(tile)));
    const QRect former = m_formerKey.mapRect(layerArea).toAlignedRect();
    painter->save();
    painter->setClipRect(layerArea, Qt::IntersectClip);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QTransform toLayer = m_formerKey.inverted() * painter->transform();
    for (int y = tileOf(former.top()); y <= tileOf(former.bottom()); ++y) {
        for (int x = tileOf(former.left()); x <= tileOf(former.right()); ++x) {
            const Tile *old = m_former.value(tileKey(QPoint(x, y)));
            if (!old || old->image.isNull())
                continue;
            painter->setTransform(QTransform::fromTranslate(x * kTileSize, y * kTileSize) *
                                  toLayer);
            painter->drawImage(QPointF(0, 0), old->image);
        }
    }
    painter->restore();
}

void BoardInkCache::paint(QPainter *painter, const QRectF &area)
{
    draw(painter, area, true);
}

void BoardInkCache::drawAheadFor(QPainter *painter, const QRectF &area)
{
    draw(painter, area, false);
}

void BoardInkCache::draw(QPainter *painter, const QRectF &area, bool shown)
{
    if (m_index.isEmpty()) {
        if (shown)
            releaseFormer();
        return;
    }
    const BoardDevicePixels pixels(painter);
    if (!pixels.isUsable()) {
        if (shown)
            drawAsTheyAre(painter, area);
        return;
    }
    if (!m_hasKey || !BoardDevicePixels::sameKey(m_key, pixels.key()))
        changeKey(pixels.key());
    const QRect needed = deviceArea(area);
    if (needed.isEmpty())
        return;
    const int left = tileOf(needed.left());
    const int right = tileOf(needed.right());
    const int top = tileOf(needed.top());
    const int bottom = tileOf(needed.bottom());
    if (qint64(right - left + 1) * (bottom - top + 1) > kMostTilesAPaint) {
        if (shown)
            drawAsTheyAre(painter, area);
        return;
    }
    memory().beginPaint();
    // The tiles kept are marked as this paint's first, so that making room for the others
    // never gives them up; the former ones that stand in for new ones after them.
    for (const auto *tiles : {&m_tiles, &m_former}) {
        const bool former = tiles == &m_former;
        const QRect range = former ? m_formerKey.mapRect(area).toAlignedRect() : needed;
        if (tiles->isEmpty() || range.isEmpty())
            continue;
        for (int y = tileOf(range.top()); y <= tileOf(range.bottom()); ++y) {
            for (int x = tileOf(range.left()); x <= tileOf(range.right()); ++x) {
                if (Tile *tile = tiles->value(tileKey(QPoint(x, y))))
                    memory().touch(tile);
            }
        }
    }
    QVector<Tile *> inView;
    QVector<Tile *> stale;
    QVector<Tile *> passing;
    QRect reach;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            bool kept = false;
            Tile *tile = tileAt(QPoint(x, y), kept);
            if (!kept) {
                passing.append(tile);
                // Drawn by the paint that shows it: it is not kept until then.
                if (!shown)
                    continue;
            }
            inView.append(tile);
            if (!tile->dirty.isEmpty() && tile->job == 0) {
                stale.append(tile);
                reach |= tile->dirty.boundingRect();
            }
        }
    }
    if (!stale.isEmpty()) {
        // Drawn here as far as the frame's share goes, by the helpers beyond it; a tile that
        // is not kept cannot wait for them.
        const QVector<Stroke> strokes = strokesReaching(reach);
        QVector<Tile *> here;
        // With what each costs.
        QVector<QPair<qint64, Tile *>> ahead;
        for (Tile *tile : qAsConst(stale)) {
            const QRect bounds = tile->dirty.boundingRect();
            qint64 cost = 0;
            for (const Stroke &stroke : strokes)
                cost += stroke.area.intersects(bounds) ? stroke.elements : 0;
            // A tile no ink reaches costs nothing to draw.
            const bool kept = m_tiles.value(tileKey(tile->index)) == tile;
            if (!kept || cost == 0 || BoardDrawingPool::takeFrameShare(cost))
                here.append(tile);
            else
                ahead.append({cost, tile});
        }
        if (!ahead.isEmpty()) {
            // The dearest first: the helpers take them in turn, and the page is drawn whole
            // once the last is done, which is then one of the cheapest, not one a helper on a
            // busy processor begins as the others run out of work.
            std::stable_sort(ahead.begin(), ahead.end(),
                             [](const QPair<qint64, Tile *> &a, const QPair<qint64, Tile *> &b) {
                                 return a.first > b.first;
                             });
            QVector<Tile *> tiles;
            QRect aheadReach;
            for (const auto &tile : qAsConst(ahead)) {
                tiles.append(tile.second);
                aheadReach |= tile.second->dirty.boundingRect();
            }
            // The strokes found above that reach them, with outlines of their own: the board's
            // strokes are not walked again.
            auto aheadStrokes = std::make_shared<QVector<Stroke>>();
            for (const Stroke &stroke : strokes) {
                if (!stroke.area.intersects(aheadReach))
                    continue;
                aheadStrokes->append(stroke);
                aheadStrokes->last().outline = BoardStrokePicture::detached(stroke.outline);
            }
            drawAhead(tiles, std::move(aheadStrokes));
        }
        // The helpers are under way before this thread draws its share.
        redraw(here, strokes);
    }
    if (!shown) {
        qDeleteAll(passing);
        return;
    }
    bool standingIn = false;
    for (const Tile *tile : qAsConst(inView)) {
        if (!tile->drawn) {
            paintFormer(painter, tile);
            standingIn = true;
        } else if (!tile->image.isNull()) {
            pixels.drawImage(painter, tile->image, tile->index * kTileSize);
        }
    }
    qDeleteAll(passing);
    // The former tiles go once the new ones are all drawn.
    if (!standingIn && m_jobs == 0)
        releaseFormer();
}

} // namespace LS
