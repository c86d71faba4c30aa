#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <QVector>

#include <list>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace LS {

// The ink of one stroke, drawn once at the resolution of the device it is painted on, so
// that a repaint copies pixels instead of stroking the whole path again. What the stroke
// gained since its last paint is drawn in then, the picture growing with it. All pictures
// share one memory budget: when it is spent, the least recently painted give theirs up
// and are drawn afresh when they are painted again.
class BoardStrokePicture
{
public:
    BoardStrokePicture() = default;
    ~BoardStrokePicture();
    BoardStrokePicture(const BoardStrokePicture &) = delete;
    BoardStrokePicture &operator=(const BoardStrokePicture &) = delete;

    // Paints `outline` with `pen`. The outline may have gained elements since the last
    // paint; one that changed otherwise, or a new pen, needs reset() first.
    void paint(QPainter *painter, const QPainterPath &outline, const QPen &pen);
    void reset();
    bool hasPixels() const { return !m_image.isNull(); }
    // Whether a paint through `device` draws from the picture, adding what the stroke
    // gained since.
    bool suits(const QTransform &device) const;

    // A stroke a view is about to paint through `device` (item to device pixels).
    struct Request
    {
        BoardStrokePicture *picture = nullptr;
        QPainterPath outline;
        QPen pen;
        QTransform device;
    };
    // Draws the pictures that the paint would draw afresh, side by side on several threads
    // when there are enough of them to be worth it: a page turned to shows a few hundred.
    // Pictures that only lack a stroke's latest pieces are left to the paint.
    static void prepare(const QVector<Request> &requests);

    static qint64 budget();
    static void setBudget(qint64 bytes);
    static qint64 usedBytes();
    // Every picture gives its pixels up.
    static void releaseAll();

private:
    bool matches(const QTransform &key) const;
    // Draws the elements of `outline` from `from` on into the picture, growing it first
    // when they reach beyond it; false when the picture would be too large to keep.
    bool drawIn(const QPainterPath &outline, int from, const QPen &pen);
    void resize(const QRect &area);
    void adopt(const QImage &image, const QRect &area);
    void touch();
    static void trim(const BoardStrokePicture *keep);

    QImage m_image;
    // The device pixels the picture covers, before the painter's whole-pixel offset.
    QRect m_area;
    // The painter's device transform without that offset.
    QTransform m_key;
    int m_drawnElements = 0;
    bool m_listed = false;
    std::list<BoardStrokePicture *>::iterator m_recent;
};

} // namespace LS
