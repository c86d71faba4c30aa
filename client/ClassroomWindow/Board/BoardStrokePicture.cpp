#include "BoardStrokePicture.h"

#include "ClassroomWindow/Board/BoardDevicePixels.h"
#include "ClassroomWindow/Board/BoardDrawingPool.h"

#include <QPainter>

#include <cmath>
#include <cstring>

namespace LS {
namespace {

using Widths = BoardStrokePicture::Widths;

quint64 g_drawnWhole = 0;
quint64 g_piecesAdded = 0;
quint64 g_drawnAhead = 0;

// Antialiasing reaches a pixel beyond the pen.
const int kEdgePixels = 2;
// Room a growing picture takes at once, so that a stroke written on does not copy its
// picture at every piece.
const int kMinGrowthPixels = 32;
// Device pixels further out than this are on no screen; a picture reaching them is not
// kept, which leaves the sides of every picture's rectangle, its room to grow included,
// well inside an int.
const qreal kFarthestPixel = 1 << 28;
// A piece added to a growing picture strokes again the few pieces around it.
const int kGrowthCostPerElement = 4;
// Pieces stroked in one go.
const int kPartPieces = 128;

qint64 bytesOf(const QImage &image)
{
    return image.isNull() ? 0 : qint64(image.bytesPerLine()) * image.height();
}

qint64 bytesFor(const QRect &area)
{
    return qint64(area.width()) * area.height() * 4;
}

qreal widest(const QPen &pen, const Widths &widths)
{
    if (widths.isEmpty())
        return pen.widthF();
    qreal width = 0;
    for (const BoardStrokePicture::WidthChange &change : widths)
        width = qMax(width, change.width);
    return width;
}

// The device pixels that `bounds` (item coordinates) covers when stroked `width` wide;
// none when they reach so far out that the sides of a picture around them could overflow.
QRect deviceArea(const QTransform &key, const QRectF &bounds, qreal width)
{
    // A pen of no width draws one device pixel.
    const qreal marginX = qMax(qreal(0.5), width / 2 * std::abs(key.m11()));
    const qreal marginY = qMax(qreal(0.5), width / 2 * std::abs(key.m22()));
    const QRectF area = key.mapRect(bounds).adjusted(-marginX, -marginY, marginX, marginY);
    if (!(area.left() > -kFarthestPixel && area.right() < kFarthestPixel &&
          area.top() > -kFarthestPixel && area.bottom() < kFarthestPixel))
        return QRect();
    return area.toAlignedRect().adjusted(-kEdgePixels, -kEdgePixels, kEdgePixels, kEdgePixels);
}

// Whether the points around a piece, `hull`, meet `reach`, edges included: the hull of a
// straight piece along an axis has no width or no height, which QRectF::intersects() refuses.
bool meets(const QRectF &hull, const QRectF &reach)
{
    return hull.left() <= reach.right() && hull.right() >= reach.left() &&
           hull.top() <= reach.bottom() && hull.bottom() >= reach.top();
}

bool tooLarge(const QRect &area)
{
    return area.isEmpty() || bytesFor(area) > BoardStrokePicture::budget() / 2;
}

// The points of the pieces from element `from` on, with the point the first one starts at.
QRectF boundsFrom(const QPainterPath &outline, int from)
{
    int i = from > 0 && !outline.elementAt(from).isMoveTo() ? from - 1 : from;
    QPointF first = outline.elementAt(i);
    qreal left = first.x(), right = first.x(), top = first.y(), bottom = first.y();
    for (const int count = outline.elementCount(); i < count; ++i) {
        const QPainterPath::Element point = outline.elementAt(i);
        left = qMin(left, point.x);
        right = qMax(right, point.x);
        top = qMin(top, point.y);
        bottom = qMax(bottom, point.y);
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Strokes the pieces of `outline` that `take` accepts by the rectangle around their
// points and their first element, joined where they follow each other as in the outline,
// each with its width. The pieces of one width are stroked in parts of a bounded count,
// counted from the first piece of that width whether taken or not, so that a part holds
// the same pieces whichever of them are taken: the rasteriser's work grows with the pieces
// that overlap in one part. The parts are paths of their own: drawing the stroke's outline
// itself would leave a copy of its points in the outline's shared data, which the stroke
// would keep. Returns the element the last part starts at: the parts before it are whole.
template<typename Take>
int strokePieces(
    QPainter &painter, const QPainterPath &outline, QPen pen, const Widths &widths, Take take)
{
    const int count = outline.elementCount();
    const int runs = widths.isEmpty() ? 1 : widths.size();
    // The pen changes only for a part drawn: most runs of a long stroke have none taken.
    bool penSet = false;
    const auto draw = [&](const QPainterPath &part, qreal width) {
        if (!penSet || pen.widthF() != width) {
            pen.setWidthF(width);
            painter.setPen(pen);
            penSet = true;
        }
        painter.drawPath(part);
    };
    int partStart = 0;
    for (int run = 0; run < runs; ++run) {
        const int from = widths.isEmpty() ? 0 : widths.at(run).from;
        const int to = run + 1 < runs ? qMin(count, widths.at(run + 1).from) : count;
        const qreal width = widths.isEmpty() ? pen.widthF() : widths.at(run).width;
        QPainterPath part;
        int pieces = 0;
        partStart = from;
        QPointF last = from > 0 ? QPointF(outline.elementAt(from - 1)) : QPointF();
        bool joined = false;
        for (int i = from; i < to;) {
            const QPainterPath::Element element = outline.elementAt(i);
            if (element.isMoveTo()) {
                last = element;
                joined = false;
                ++i;
                continue;
            }
            const int size = element.isCurveTo() ? 3 : 1;
            if (i + size > to)
                break;
            if (pieces == kPartPieces) {
                if (!part.isEmpty())
                    draw(part, width);
                part = QPainterPath();
                pieces = 0;
                joined = false;
                partStart = i;
            }
            ++pieces;
            qreal left = last.x(), right = last.x(), top = last.y(), bottom = last.y();
            for (int k = i; k < i + size; ++k) {
                const QPainterPath::Element point = outline.elementAt(k);
                left = qMin(left, point.x);
                right = qMax(right, point.x);
                top = qMin(top, point.y);
                bottom = qMax(bottom, point.y);
            }
            if (take(QRectF(QPointF(left, top), QPointF(right, bottom)), i)) {
                if (!joined)
                    part.moveTo(last);
                if (size == 3)
                    part.cubicTo(element, outline.elementAt(i + 1), outline.elementAt(i + 2));
                else
                    part.lineTo(element);
                joined = true;
            } else {
                joined = false;
            }
            last = outline.elementAt(i + size - 1);
            i += size;
        }
        if (!part.isEmpty())
            draw(part, width);
    }
    return partStart;
}

void strokeWhole(QPainter &painter,
                 const QPainterPath &outline,
                 const QPen &pen,
                 const Widths &widths)
{
    painter.setBrush(Qt::NoBrush);
    strokePieces(painter, outline, pen, widths, [](const QRectF &, int) { return true; });
}

// Draws with `draw` into `image`, which covers `area` of the device; only inside
// `redrawn` (image pixels) when it is given, after clearing it, or putting back what
// `under` (an image of the same place) holds there.
template<typename Draw>
void drawInto(QImage &image,
              const QRect &area,
              const QTransform &key,
              Draw draw,
              const QRect &redrawn = QRect(),
              const QImage &under = QImage())
{
    // A picture painted on keeps its paint engine, whose buffers grow to the largest path
    // it ever stroked: about a kilobyte per segment. Painting through a second image on
    // the same pixels lets them go with the painter.
    QImage pixels(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                  image.format());
    QPainter painter(&pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!redrawn.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (under.isNull())
            painter.fillRect(redrawn, Qt::transparent);
        else
            painter.drawImage(redrawn.topLeft(), under, redrawn);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(redrawn);
    }
    painter.setTransform(
        QTransform(key.m11(), 0, 0, key.m22(), key.dx() - area.x(), key.dy() - area.y()));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
}

QImage rendered(const QPainterPath &outline,
                const QPen &pen,
                const Widths &widths,
                const QTransform &key,
                const QRect &area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    drawInto(image, area, key,
             [&](QPainter &painter) { strokeWhole(painter, outline, pen, widths); });
    return image;
}

} // namespace

BoardMemoryBudget<BoardStrokePicture> &BoardStrokePicture::memory()
{
    // About 40 pages of handwriting on a full-HD board.
    static BoardMemoryBudget<BoardStrokePicture> budget(
        &BoardStrokePicture::m_place, [](BoardStrokePicture *picture) { picture->reset(); },
        qint64(64) << 20, 1);
    return budget;
}

BoardStrokePicture::~BoardStrokePicture()
{
    reset();
}

qint64 BoardStrokePicture::budget()
{
    return memory().budget();
}

void BoardStrokePicture::setBudget(qint64 bytes)
{
    memory().setBudget(bytes);
}

qint64 BoardStrokePicture::usedBytes()
{
    return memory().usedBytes();
}

quint64 BoardStrokePicture::drawnWhole()
{
    return g_drawnWhole;
}

quint64 BoardStrokePicture::piecesAdded()
{
    return g_piecesAdded;
}

quint64 BoardStrokePicture::drawnAhead()
{
    return g_drawnAhead;
}

void BoardStrokePicture::releaseAll()
{
    memory().dropAll();
}

void BoardStrokePicture::beginPaint()
{
    memory().beginPaint();
}

void BoardStrokePicture::reset()
{
    withdrawJob();
    memory().count(-(bytesOf(m_image) + bytesOf(m_whole)));
    m_image = QImage();
    m_whole = QImage();
    m_wholeElements = 0;
    m_drawnElements = 0;
    memory().unlist(this);
}

void BoardStrokePicture::withdrawJob()
{
    if (m_job == 0)
        return;
    BoardDrawingPool::withdraw(m_job);
    m_job = 0;
    memory().count(-m_jobBytes);
    m_jobBytes = 0;
}

bool BoardStrokePicture::matches(const QTransform &key) const
{
    return !m_image.isNull() && BoardDevicePixels::sameKey(key, m_key);
}

void BoardStrokePicture::paint(QPainter *painter,
                               const QPainterPath &outline,
                               const QPen &pen,
                               const Widths &widths)
{
    const BoardDevicePixels pixels(painter);
    if (pixels.isUsable()) {
        const QTransform &key = pixels.key();
        const int count = outline.elementCount();
        // An outline that lost elements was replaced: its picture starts again.
        if (count < m_drawnElements)
            reset();
        // Listed with the paint's pictures first, so that making room never frees its own.
        touch();
        if (matches(key) && m_drawnElements == count) {
            pixels.drawImage(painter, m_image, m_area.topLeft());
            return;
        }
        const bool ownShare =
            !(m_job != 0 && BoardDevicePixels::sameKey(key, m_jobKey)) &&
            BoardDrawingPool::takeFrameShare(catchUpCost(outline, widest(pen, widths), key));
        if (ownShare) {
            withdrawJob();
            if (!matches(key)) {
                reset();
                m_key = key;
                touch();
            }
            if (drawIn(outline, m_drawnElements, pen, widths)) {
                pixels.drawImage(painter, m_image, m_area.topLeft());
                return;
            }
        } else if (drawAhead(outline, pen, widths, key)) {
            paintAsItIs(painter, pixels);
            return;
        }
    }
    // A rotated or huge stroke, or one the budget has no room for, is drawn as it is.
    reset();
    drawStroke(*painter, outline, pen, widths);
}

qint64 BoardStrokePicture::catchUpCost(const QPainterPath &outline,
                                       qreal width,
                                       const QTransform &key) const
{
    const int count = outline.elementCount();
    if (!matches(key))
        return count + bytesFor(deviceArea(key, outline.boundingRect(), width)) / 4 /
                           BoardDrawingPool::kPixelsPerElement;
    qint64 cost = qint64(count - m_drawnElements) * kGrowthCostPerElement;
    const QRect needed = deviceArea(key, boundsFrom(outline, m_drawnElements), width);
    // Growing copies the picture, and its whole parts.
    if (!m_area.contains(needed))
        cost += 2 * bytesFor(m_area.united(needed)) / 4 / BoardDrawingPool::kPixelsPerElement;
    return cost;
}

bool BoardStrokePicture::drawAhead(const QPainterPath &outline,
                                   const QPen &pen,
                                   const Widths &widths,
                                   const QTransform &key)
{
    if (m_job != 0 && BoardDevicePixels::sameKey(key, m_jobKey))
        return true;
    withdrawJob();
    const QRect area = deviceArea(key, outline.boundingRect(), widest(pen, widths));
    // Held in the budget while it is drawn, so that the jobs of one paint do not overrun it.
    if (tooLarge(area) || !memory().makeRoom(bytesFor(area)))
        return false;
    m_jobBytes = bytesFor(area);
    memory().count(m_jobBytes);
    m_jobKey = key;
    const int elements = outline.elementCount();
    const QPainterPath drawn = detached(outline);
    m_job = BoardDrawingPool::start(
        [drawn, pen, widths, key, area] { return rendered(drawn, pen, widths, key, area); },
        [this, elements, key, area](QImage image) {
            m_job = 0;
            memory().count(-m_jobBytes);
            m_jobBytes = 0;
            takeDrawn(std::move(image), elements, key, area);
        });
    return true;
}

void BoardStrokePicture::takeDrawn(QImage image,
                                   int elements,
                                   const QTransform &key,
                                   const QRect &area)
{
    if (image.isNull())
        return;
    // The old pixels go first, so that making room never gives up the new ones.
    memory().count(-(bytesOf(m_image) + bytesOf(m_whole)));
    m_image = QImage();
    m_whole = QImage();
    m_wholeElements = 0;
    m_drawnElements = 0;
    if (!memory().makeRoom(bytesOf(image))) {
        memory().unlist(this);
        return;
    }
    m_key = key;
    adopt(image, area);
    m_drawnElements = elements;
    memory().enlist(this);
    ++g_drawnAhead;
    if (m_ready)
        m_ready();
}

void BoardStrokePicture::paintAsItIs(QPainter *painter, const BoardDevicePixels &pixels) const
{
    if (m_image.isNull())
        return;
    if (BoardDevicePixels::sameKey(pixels.key(), m_key)) {
        pixels.drawImage(painter, m_image, m_area.topLeft());
        return;
    }
    // Its device pixels back to the stroke's coordinates, and on as the painter maps them.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setTransform(QTransform::fromTranslate(m_area.x(), m_area.y()) * m_key.inverted() *
                          painter->transform());
    painter->drawImage(QPointF(0, 0), m_image);
    painter->restore();
}

QPainterPath BoardStrokePicture::detached(const QPainterPath &path)
{
    QPainterPath copy(path);
    // Setting an element to what it is takes the copy's own elements.
    if (copy.elementCount() > 0) {
        const QPainterPath::Element first = copy.elementAt(0);
        copy.setElementPositionAt(0, first.x, first.y);
    }
    return copy;
}

bool BoardStrokePicture::drawOnto(QPainter &painter,
                                  const QTransform &key,
                                  const QPoint &origin,
                                  int elements) const
{
    if (!matches(key) || m_drawnElements != elements)
        return false;
    painter.save();
    painter.resetTransform();
    painter.drawImage(m_area.topLeft() - origin, m_image);
    painter.restore();
    return true;
}

void BoardStrokePicture::drawStroke(QPainter &painter,
                                    const QPainterPath &outline,
                                    const QPen &pen,
                                    const Widths &widths)
{
    strokeWhole(painter, outline, pen, widths);
}

void BoardStrokePicture::drawStrokeIn(QPainter &painter,
                                      const QPainterPath &outline,
                                      const QPen &pen,
                                      const Widths &widths,
                                      const QRectF &area)
{
    // A line of no width, or of a width in device pixels, is drawn along each line of the
    // path shaded as the path runs before it: left out pieces would shade the rest otherwise.
    QPen sized(pen);
    sized.setWidthF(1);
    bool hairline = sized.isCosmetic() || (widths.isEmpty() && pen.widthF() <= 0);
    for (const WidthChange &change : widths)
        hairline = hairline || change.width <= 0;
    if (hairline) {
        strokeWhole(painter, outline, pen, widths);
        return;
    }
    // A piece's ink lies within half the pen of the points around it, as round caps and
    // joins draw it; a corner of another style may reach further, up to the miter's limit.
    const qreal reachOfPen = pen.capStyle() == Qt::RoundCap && pen.joinStyle() == Qt::RoundJoin
                                 ? 1
                                 : qMax<qreal>(M_SQRT2, pen.miterLimit());
    const qreal half = widest(pen, widths) / 2 * reachOfPen;
    const QRectF reach = area.adjusted(-half, -half, half, half);
    // Where a piece is left out the stroke ends with a cap instead of a join, out of reach.
    painter.setBrush(Qt::NoBrush);
    strokePieces(painter, outline, pen, widths,
                 [&reach](const QRectF &hull, int) { return meets(hull, reach); });
}

bool BoardStrokePicture::drawIn(const QPainterPath &outline,
                                int from,
                                const QPen &pen,
                                const Widths &widths)
{
    const int count = outline.elementCount();
    if (!m_image.isNull() && from == count)
        return true;
    const qreal width = widest(pen, widths);
    if (m_image.isNull() || from == 0) {
        const QRect area = deviceArea(m_key, outline.boundingRect(), width);
        if (tooLarge(area) || !memory().makeRoom(bytesFor(area)))
            return false;
        memory().count(-bytesOf(m_whole));
        m_whole = QImage();
        m_wholeElements = 0;
        adopt(rendered(outline, pen, widths, m_key, area), area);
        ++g_drawnWhole;
        m_drawnElements = count;
        return !m_image.isNull();
    }
    const QRect needed = deviceArea(m_key, boundsFrom(outline, from), width);
    if (tooLarge(needed))
        return false;
    if (!m_area.contains(needed)) {
        QRect area = m_area.united(needed);
        const int room = qMax(kMinGrowthPixels, qMax(area.width(), area.height()) / 4);
        area.adjust(needed.left() < m_area.left() ? -room : 0,
                    needed.top() < m_area.top() ? -room : 0,
                    needed.right() > m_area.right() ? room : 0,
                    needed.bottom() > m_area.bottom() ? room : 0);
        // The old pixels are counted until the new picture replaces them.
        if (tooLarge(area) || !memory().makeRoom(bytesFor(area) * (m_whole.isNull() ? 1 : 2)))
            return false;
        resize(area);
        if (m_image.isNull())
            return false;
    }
    // New pieces drawn over the old ones would blend their edges twice where they meet.
    // Instead the area is cleared and every piece reaching into it drawn again, joined as
    // in the whole path. Ink reaches half the pen and the antialiased edge beyond a
    // piece's points.
    const qreal half = width / 2;
    const QRectF reach =
        m_key.inverted()
            .mapRect(QRectF(needed.adjusted(-kEdgePixels, -kEdgePixels, kEdgePixels, kEdgePixels)))
            .adjusted(-half, -half, half, half);
    // The whole parts are kept apart, so that only the pieces of the last part, which the
    // new ones join, are drawn again: a stroke scribbled over one place reaches into every
    // new piece's area with all its pieces.
    const int whole = m_wholeElements;
    const auto reaching = [&reach, whole](const QRectF &hull, int element) {
        const bool taken = element >= whole && meets(hull, reach);
        g_piecesAdded += taken;
        return taken;
    };
    int lastPart = 0;
    drawInto(
        m_image, m_area, m_key,
        [&](QPainter &painter) {
            lastPart = strokePieces(painter, outline, pen, widths, reaching);
        },
        needed.translated(-m_area.topLeft()), m_whole);
    m_drawnElements = count;
    keepWholeParts(outline, pen, widths, lastPart);
    return true;
}

void BoardStrokePicture::keepWholeParts(const QPainterPath &outline,
                                        const QPen &pen,
                                        const Widths &widths,
                                        int lastPart)
{
    if (lastPart <= m_wholeElements)
        return;
    if (m_whole.isNull()) {
        if (!memory().makeRoom(bytesOf(m_image)))
            return;
        m_whole = QImage(m_image.size(), m_image.format());
        if (m_whole.isNull())
            return;
        m_whole.fill(Qt::transparent);
        memory().count(bytesOf(m_whole));
    }
    // Parts are drawn in order, each over the ones before.
    const int from = m_wholeElements;
    drawInto(m_whole, m_area, m_key, [&](QPainter &painter) {
        strokePieces(painter, outline, pen, widths, [from, lastPart](const QRectF &, int element) {
            const bool taken = element >= from && element < lastPart;
            g_piecesAdded += taken;
            return taken;
        });
    });
    m_wholeElements = lastPart;
}

void BoardStrokePicture::resize(const QRect &area)
{
    // The old pixels keep their place on the device.
    const auto moved = [&](const QImage &old) {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        image.fill(Qt::transparent);
        const QPoint at = m_area.topLeft() - area.topLeft();
        const size_t rowBytes = size_t(old.width()) * 4;
        for (int y = 0; y < old.height(); ++y)
            std::memcpy(image.scanLine(y + at.y()) + at.x() * 4, old.constScanLine(y), rowBytes);
        return image;
    };
    if (!m_whole.isNull()) {
        const QImage whole = moved(m_whole);
        memory().count(bytesOf(whole) - bytesOf(m_whole));
        m_whole = whole;
        // Without them the last part's pieces are drawn again from the first.
        if (m_whole.isNull())
            m_wholeElements = 0;
    }
    const QImage image = moved(m_image);
    // Without room for it the stroke is drawn as it is.
    if (image.isNull()) {
        reset();
        return;
    }
    adopt(image, area);
}

void BoardStrokePicture::adopt(const QImage &image, const QRect &area)
{
    memory().count(bytesOf(image) - bytesOf(m_image));
    m_image = image;
    m_area = area;
}

void BoardStrokePicture::touch()
{
    memory().enlist(this);
}

} // namespace LS
