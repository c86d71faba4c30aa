#include "BoardStrokePicture.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

namespace LS {
namespace {

// About 40 pages of handwriting on a full-HD board.
qint64 g_budget = qint64(64) << 20;
qint64 g_used = 0;
// Most recently painted first.
std::list<BoardStrokePicture *> g_recent;

// Antialiasing reaches a pixel beyond the pen.
const int kEdgePixels = 2;
// Room a growing picture takes at once, so that a stroke written on does not copy its
// picture at every piece.
const int kMinGrowthPixels = 32;
// Device pixels further out than this are on no screen; a picture reaching them is not
// kept, which leaves the sides of every picture's rectangle, its room to grow included,
// well inside an int.
const qreal kFarthestPixel = 1 << 28;
// Fewer pictures than this are drawn in the paint, one by one.
const int kMinParallelPictures = 8;

qint64 bytesOf(const QImage &image)
{
    return image.isNull() ? 0 : qint64(image.bytesPerLine()) * image.height();
}

bool fuzzyEqual(qreal a, qreal b)
{
    return std::abs(a - b) <= 1e-9 * qMax(qreal(1), qMax(std::abs(a), std::abs(b)));
}

// A device transform that only scales and moves, split into its whole-pixel move and the
// rest, which is what a picture is drawn with.
bool splitDevice(const QTransform &device, QTransform &key, QPointF &shift)
{
    if (device.type() > QTransform::TxScale)
        return false;
    shift = QPointF(std::floor(device.dx()), std::floor(device.dy()));
    key = QTransform(device.m11(), 0, 0, device.m22(), device.dx() - shift.x(),
                     device.dy() - shift.y());
    return true;
}

// The device pixels that `bounds` (item coordinates) covers when stroked with `pen`; none
// when they reach so far out that the sides of a picture around them could overflow.
QRect deviceArea(const QTransform &key, const QRectF &bounds, const QPen &pen)
{
    const qreal half = pen.isCosmetic() ? 0.5 : pen.widthF() / 2;
    const qreal marginX = pen.isCosmetic() ? half : half * std::abs(key.m11());
    const qreal marginY = pen.isCosmetic() ? half : half * std::abs(key.m22());
    const QRectF area = key.mapRect(bounds).adjusted(-marginX, -marginY, marginX, marginY);
    if (!(area.left() > -kFarthestPixel && area.right() < kFarthestPixel &&
          area.top() > -kFarthestPixel && area.bottom() < kFarthestPixel))
        return QRect();
    return area.toAlignedRect().adjusted(-kEdgePixels, -kEdgePixels, kEdgePixels, kEdgePixels);
}

bool tooLarge(const QRect &area)
{
    return area.isEmpty() || qint64(area.width()) * area.height() * 4 > g_budget / 2;
}

// The pieces of `outline` from element `from` on that `take` accepts by the rectangle
// around their points, joined where they follow each other as in the outline.
template<typename Take> QPainterPath piecesOf(const QPainterPath &outline, int from, Take take)
{
    QPainterPath part;
    QPointF last = from > 0 ? QPointF(outline.elementAt(from - 1)) : QPointF();
    bool joined = false;
    for (int i = from; i < outline.elementCount();) {
        const QPainterPath::Element element = outline.elementAt(i);
        if (element.isMoveTo()) {
            last = element;
            joined = false;
            ++i;
            continue;
        }
        const int count = element.isCurveTo() ? 3 : 1;
        if (i + count > outline.elementCount())
            break;
        qreal left = last.x(), right = last.x(), top = last.y(), bottom = last.y();
        for (int k = i; k < i + count; ++k) {
            const QPainterPath::Element point = outline.elementAt(k);
            left = qMin(left, point.x);
            right = qMax(right, point.x);
            top = qMin(top, point.y);
            bottom = qMax(bottom, point.y);
        }
        if (take(QRectF(QPointF(left, top), QPointF(right, bottom)))) {
            if (!joined)
                part.moveTo(last);
            if (count == 3)
                part.cubicTo(element, outline.elementAt(i + 1), outline.elementAt(i + 2));
            else
                part.lineTo(element);
            joined = true;
        } else {
            joined = false;
        }
        last = outline.elementAt(i + count - 1);
        i += count;
    }
    return part;
}

// Strokes `path` into `image`, which covers `area` of the device; only inside `redrawn`
// (image pixels) when it is given, after clearing it.
void strokeInto(QImage &image,
                const QRect &area,
                const QTransform &key,
                const QPainterPath &path,
                const QPen &pen,
                const QRect &redrawn = QRect())
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!redrawn.isNull()) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(redrawn, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(redrawn);
    }
    painter.setTransform(
        QTransform(key.m11(), 0, 0, key.m22(), key.dx() - area.x(), key.dy() - area.y()));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

QImage rendered(const QPainterPath &path, const QPen &pen, const QTransform &key, const QRect &area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    strokeInto(image, area, key, path, pen);
    return image;
}

QThreadPool *picturePool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
        return true;
    }();
    Q_UNUSED(sized)
    return &pool;
}

// Runs `work` for 0 ..< count on the pool's threads and this one, and returns when all
// are done.
void forEachInParallel(int count, const std::function<void(int)> &work)
{
    struct Shared
    {
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        std::mutex mutex;
        std::condition_variable finished;
    };
    auto shared = std::make_shared<Shared>();
    const auto take = [shared, count, &work] {
        for (int i = shared->next++; i < count; i = shared->next++) {
            work(i);
            if (++shared->done == count) {
                std::lock_guard<std::mutex> lock(shared->mutex);
                shared->finished.notify_all();
            }
        }
    };
    QThreadPool *pool = picturePool();
    const int helpers = qMin(pool->maxThreadCount(), count / 4);
    // A helper that starts after every index was taken touches `shared` only.
    for (int h = 0; h < helpers; ++h)
        pool->start(take);
    take();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done.load() == count; });
}

} // namespace

BoardStrokePicture::~BoardStrokePicture()
{
    reset();
}

qint64 BoardStrokePicture::budget()
{
    return g_budget;
}

void BoardStrokePicture::setBudget(qint64 bytes)
{
    g_budget = qMax<qint64>(0, bytes);
    trim(nullptr);
}

qint64 BoardStrokePicture::usedBytes()
{
    return g_used;
}

void BoardStrokePicture::releaseAll()
{
    while (!g_recent.empty())
        g_recent.back()->reset();
}

void BoardStrokePicture::reset()
{
    g_used -= bytesOf(m_image);
    m_image = QImage();
    m_drawnElements = 0;
    if (m_listed) {
        g_recent.erase(m_recent);
        m_listed = false;
    }
}

bool BoardStrokePicture::matches(const QTransform &key) const
{
    return !m_image.isNull() && fuzzyEqual(key.m11(), m_key.m11()) &&
           fuzzyEqual(key.m22(), m_key.m22()) && std::abs(key.dx() - m_key.dx()) < 1e-6 &&
           std::abs(key.dy() - m_key.dy()) < 1e-6;
}

bool BoardStrokePicture::suits(const QTransform &device) const
{
    QTransform key;
    QPointF shift;
    return splitDevice(device, key, shift) && matches(key);
}

void BoardStrokePicture::paint(QPainter *painter, const QPainterPath &outline, const QPen &pen)
{
    QTransform key;
    QPointF shift;
    const bool scaled = splitDevice(painter->deviceTransform(), key, shift);
    painter->save();
    painter->resetTransform();
    // What a picture position must be drawn at to land on a device pixel.
    const QTransform base = painter->deviceTransform();
    if (scaled && base.type() <= QTransform::TxScale && base.m11() > 0 &&
        fuzzyEqual(base.m11(), base.m22())) {
        if (!matches(key) || outline.elementCount() < m_drawnElements) {
            reset();
            m_key = key;
        }
        if (drawIn(outline, m_drawnElements, pen)) {
            touch();
            trim(this);
            const qreal ratio = base.m11();
            const QPointF at((shift.x() + m_area.x() - base.dx()) / ratio,
                             (shift.y() + m_area.y() - base.dy()) / ratio);
            if (ratio == 1)
                painter->drawImage(at, m_image);
            else
                painter->drawImage(QRectF(at, QSizeF(m_image.size()) / ratio), m_image);
            painter->restore();
            return;
        }
    }
    // A rotated or huge stroke is drawn as it is.
    reset();
    painter->restore();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(outline);
}

bool BoardStrokePicture::drawIn(const QPainterPath &outline, int from, const QPen &pen)
{
    if (!m_image.isNull() && from == outline.elementCount())
        return true;
    if (m_image.isNull() || from == 0) {
        const QRect area = deviceArea(m_key, outline.boundingRect(), pen);
        if (tooLarge(area))
            return false;
        adopt(rendered(outline, pen, m_key, area), area);
        m_drawnElements = outline.elementCount();
        return !m_image.isNull();
    }
    const QPainterPath tail = piecesOf(outline, from, [](const QRectF &) { return true; });
    const QRect needed = deviceArea(m_key, tail.boundingRect(), pen);
    if (tooLarge(needed))
        return false;
    if (!m_area.contains(needed)) {
        QRect area = m_area.united(needed);
        const int room = qMax(kMinGrowthPixels, qMax(area.width(), area.height()) / 4);
        area.adjust(needed.left() < m_area.left() ? -room : 0,
                    needed.top() < m_area.top() ? -room : 0,
                    needed.right() > m_area.right() ? room : 0,
                    needed.bottom() > m_area.bottom() ? room : 0);
        if (tooLarge(area))
            return false;
        resize(area);
        if (m_image.isNull())
            return false;
    }
    // New pieces drawn over the old ones would blend their edges twice where they meet.
    // Instead the area is cleared and every piece reaching into it drawn again, joined as
    // in the whole path. Ink reaches half the pen and the antialiased edge beyond a
    // piece's points.
    const qreal half = pen.isCosmetic() ? 0 : pen.widthF() / 2;
    const QRectF reach =
        m_key.inverted()
            .mapRect(QRectF(needed.adjusted(-kEdgePixels, -kEdgePixels, kEdgePixels, kEdgePixels)))
            .adjusted(-half, -half, half, half);
    const QPainterPath reaching = piecesOf(outline, 0, [&reach](const QRectF &hull) {
        return hull.left() <= reach.right() && hull.right() >= reach.left() &&
               hull.top() <= reach.bottom() && hull.bottom() >= reach.top();
    });
    strokeInto(m_image, m_area, m_key, reaching, pen, needed.translated(-m_area.topLeft()));
    m_drawnElements = outline.elementCount();
    return true;
}

void BoardStrokePicture::resize(const QRect &area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    if (!m_image.isNull()) {
        // The old pixels keep their place on the device.
        const QPoint at = m_area.topLeft() - area.topLeft();
        const size_t rowBytes = size_t(m_image.width()) * 4;
        for (int y = 0; y < m_image.height(); ++y)
            std::memcpy(image.scanLine(y + at.y()) + at.x() * 4, m_image.constScanLine(y),
                        rowBytes);
    }
    adopt(image, area);
}

void BoardStrokePicture::adopt(const QImage &image, const QRect &area)
{
    g_used += bytesOf(image) - bytesOf(m_image);
    m_image = image;
    m_area = area;
}

void BoardStrokePicture::prepare(const QVector<Request> &requests)
{
    struct Job
    {
        BoardStrokePicture *picture;
        QPainterPath outline;
        QPen pen;
        QTransform key;
        QRect area;
        QImage image;
    };
    std::vector<Job> jobs;
    for (const Request &request : requests) {
        QTransform key;
        QPointF shift;
        BoardStrokePicture *picture = request.picture;
        if (!picture || !splitDevice(request.device, key, shift) || picture->suits(request.device))
            continue;
        // Bounds are measured here: a path keeps them in data its copies share.
        const QRect area = deviceArea(key, request.outline.boundingRect(), request.pen);
        if (!tooLarge(area))
            jobs.push_back({picture, request.outline, request.pen, key, area, QImage()});
    }
    if (int(jobs.size()) < kMinParallelPictures)
        return;
    // Every job has its own path, pen and picture, and only this thread reads the
    // strokes' own paths while the helpers run: it waits for them.
    forEachInParallel(int(jobs.size()), [&jobs](int i) {
        Job &job = jobs[size_t(i)];
        job.image = rendered(job.outline, job.pen, job.key, job.area);
    });
    for (Job &job : jobs) {
        BoardStrokePicture *picture = job.picture;
        picture->reset();
        if (job.image.isNull())
            continue;
        picture->m_key = job.key;
        picture->adopt(job.image, job.area);
        picture->m_drawnElements = job.outline.elementCount();
        picture->touch();
    }
    trim(nullptr);
}

void BoardStrokePicture::touch()
{
    if (m_listed) {
        g_recent.splice(g_recent.begin(), g_recent, m_recent);
        return;
    }
    m_recent = g_recent.insert(g_recent.begin(), this);
    m_listed = true;
}

void BoardStrokePicture::trim(const BoardStrokePicture *keep)
{
    while (g_used > g_budget && !g_recent.empty() && g_recent.back() != keep)
        g_recent.back()->reset();
}

} // namespace LS
