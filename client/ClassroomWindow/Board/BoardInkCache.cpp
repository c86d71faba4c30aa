#include "BoardInkCache.h"

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"
#include "ClassroomWindow/Board/BoardDevicePixels.h"
#include "ClassroomWindow/Board/BoardMemoryBudget.h"
#include "ClassroomWindow/Board/BoardStrokePicture.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace LS {

struct BoardInkCache::Tile
{
    BoardInkCache *owner = nullptr;
    QPoint index;
    QImage image;
    // Device pixels (under the key) still to be drawn from the strokes.
    QRegion dirty;
    BoardMemoryBudget<Tile>::Place place;
};

namespace {

using Tile = BoardInkCache::Tile;

quint64 g_tilesDrawn = 0;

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

QRect tileRect(const Tile *tile)
{
    return QRect(tile->index * BoardInkCache::kTileSize,
                 QSize(BoardInkCache::kTileSize, BoardInkCache::kTileSize));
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

QTransform keyFrom(const QTransform &key, const QPoint &origin)
{
    return QTransform(key.m11(), 0, 0, key.m22(), key.dx() - origin.x(), key.dy() - origin.y());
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
    for (BoardAbstractWritingUnit *stroke : strokes) {
        if (!stroke || m_index.contains(stroke))
            continue;
        const Entry entry{stroke, stroke->rect(), stroke->getInkOrder()};
        m_index.insert(stroke, entry.order);
        if (!m_strokes.isEmpty() && entry.order < m_strokes.last().order) {
            beneath.append(entry);
            continue;
        }
        m_strokes.append(entry);
        if (m_hasKey)
            forTilesIn(deviceArea(entry.area),
                       [&](Tile *tile) { reached[tile].append(stroke); });
    }
    const QTransform fromDevice = m_key.inverted();
    for (auto it = reached.begin(); it != reached.end(); ++it) {
        Tile *tile = it.key();
        const QPoint origin = tile->index * kTileSize;
        const QRectF reach = layerReach(fromDevice, tileRect(tile));
        QImage pixels = pixelsOf(tile->image);
        QPainter painter(&pixels);
        painter.setRenderHint(QPainter::Antialiasing);
        for (BoardAbstractWritingUnit *stroke : it.value()) {
            // The pixels the stroke was shown with, when it has them for this device.
            if (stroke->drawPictureOnto(painter, m_key, origin))
                continue;
            painter.save();
            painter.setTransform(keyFrom(m_key, origin));
            BoardStrokePicture::drawStrokeIn(painter, stroke->outline(), stroke->getPen(),
                                             stroke->getWidths(), reach);
            painter.restore();
        }
    }
    if (beneath.isEmpty())
        return QRectF();
    merge(beneath);
    QRectF changed;
    for (const Entry &entry : qAsConst(beneath))
        changed |= invalidate(entry.area);
    return changed;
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
    tile->image = QImage(kTileSize, kTileSize, QImage::Format_ARGB32_Premultiplied);
    tile->dirty = QRegion(tileRect(tile));
    // Room is made from the tiles that the current paint does not show.
    const bool room = memory().makeRoom(kTileBytes);
    kept = !tile->image.isNull() && room;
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

void BoardInkCache::dropTile(Tile *tile)
{
    unlist(tile);
    m_tiles.remove(tileKey(tile->index));
    delete tile;
}

void BoardInkCache::releaseTiles()
{
    for (Tile *tile : qAsConst(m_tiles)) {
        unlist(tile);
        delete tile;
    }
    m_tiles.clear();
}

void BoardInkCache::redraw(const QVector<Tile *> &tiles)
{
    if (tiles.isEmpty())
        return;
    QRect reach;
    for (const Tile *tile : tiles)
        reach |= tile->dirty.boundingRect();
    struct Stroke
    {
        QPainterPath outline;
        QPen pen;
        BoardStrokePicture::Widths widths;
        QRect area;
    };
    QVector<Stroke> strokes;
    for (const Entry &entry : qAsConst(m_strokes)) {
        if (!entry.stroke)
            continue;
        const QRect area = deviceArea(entry.area);
        if (area.intersects(reach))
            strokes.append(
                {entry.stroke->outline(), entry.stroke->getPen(), entry.stroke->getWidths(), area});
    }
    const QTransform fromDevice = m_key.inverted();
    // Each tile is drawn by one thread; the strokes' paths are only read.
    const auto draw = [&](int i) {
        Tile *tile = tiles.at(i);
        if (tile->image.isNull())
            return;
        const QPoint origin = tile->index * kTileSize;
        const QRegion dirty = tile->dirty.translated(-origin);
        const QRect bounds = tile->dirty.boundingRect();
        QImage pixels = pixelsOf(tile->image);
        QPainter painter(&pixels);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &rect : dirty)
            painter.fillRect(rect, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRegion(dirty);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(keyFrom(m_key, origin));
        const QRectF reach = layerReach(fromDevice, bounds);
        for (const Stroke &stroke : strokes) {
            if (stroke.area.intersects(bounds))
                BoardStrokePicture::drawStrokeIn(painter, stroke.outline, stroke.pen, stroke.widths,
                                                 reach);
        }
    };
    if (tiles.size() >= kMinParallelTiles)
        BoardStrokePicture::forEachInParallel(tiles.size(), draw, 1);
    else
        for (int i = 0; i < tiles.size(); ++i)
            draw(i);
    for (Tile *tile : tiles)
        tile->dirty = QRegion();
    g_tilesDrawn += quint64(tiles.size());
}

void BoardInkCache::drawAsTheyAre(QPainter *painter, const QRectF &area) const
{
    for (BoardAbstractWritingUnit *stroke : strokesIn(area))
        BoardStrokePicture::drawStroke(*painter, stroke->outline(), stroke->getPen(),
                                       stroke->getWidths());
}

void BoardInkCache::paint(QPainter *painter, const QRectF &area)
{
    if (m_index.isEmpty())
        return;
    const BoardDevicePixels pixels(painter);
    if (!pixels.isUsable()) {
        drawAsTheyAre(painter, area);
        return;
    }
    if (!m_hasKey || !BoardDevicePixels::sameKey(m_key, pixels.key())) {
        releaseTiles();
        m_key = pixels.key();
        m_hasKey = true;
    }
    const QRect needed = deviceArea(area);
    if (needed.isEmpty())
        return;
    const int left = tileOf(needed.left());
    const int right = tileOf(needed.right());
    const int top = tileOf(needed.top());
    const int bottom = tileOf(needed.bottom());
    if (qint64(right - left + 1) * (bottom - top + 1) > kMostTilesAPaint) {
        drawAsTheyAre(painter, area);
        return;
    }
    memory().beginPaint();
    // The tiles kept are marked as this paint's first, so that making room for the others
    // never gives them up.
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            if (Tile *tile = m_tiles.value(tileKey(QPoint(x, y))))
                memory().touch(tile);
        }
    }
    QVector<Tile *> shown;
    QVector<Tile *> stale;
    QVector<Tile *> passing;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            bool kept = false;
            Tile *tile = tileAt(QPoint(x, y), kept);
            shown.append(tile);
            if (!kept)
                passing.append(tile);
            if (!tile->dirty.isEmpty())
                stale.append(tile);
        }
    }
    redraw(stale);
    for (const Tile *tile : qAsConst(shown)) {
        if (!tile->image.isNull())
            pixels.drawImage(painter, tile->image, tile->index * kTileSize);
    }
    qDeleteAll(passing);
}

} // namespace LS
