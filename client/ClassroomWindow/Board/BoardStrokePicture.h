#pragma once

#include "ClassroomWindow/Board/BoardMemoryBudget.h"

#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <QVector>

#include <functional>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

namespace LS {

class BoardDevicePixels;

// The ink of one stroke, drawn once at the resolution of the device it is painted on, so
// that a repaint copies pixels instead of stroking the whole path again. What the stroke
// gained since its last paint is drawn in then, the picture growing with it. A paint draws
// only its frame's share (BoardDrawingPool); a picture that needs more is drawn whole by the
// helper threads, and until it is ready the paint shows what the picture has, scaled when it
// was drawn for another device. All pictures share one memory budget. A paint keeps the
// pictures it uses; the least recently painted others give theirs up when the budget is
// spent, and a stroke that finds no room left beside the pictures of its own paint is drawn
// as it is, without a picture.
class BoardStrokePicture
{
public:
    // From element `from` of a stroke's outline on, its pieces are `width` wide.
    struct WidthChange
    {
        int from = 0;
        qreal width = 0;
    };
    // Empty when the whole stroke has its pen's width; otherwise ascending, the first
    // from element 0, and the pen's width is not used.
    using Widths = QVector<WidthChange>;

    BoardStrokePicture() = default;
    ~BoardStrokePicture();
    BoardStrokePicture(const BoardStrokePicture &) = delete;
    BoardStrokePicture &operator=(const BoardStrokePicture &) = delete;

    // Paints `outline` with `pen`. The outline may have gained elements since the last
    // paint, and `widths` changes for them; one that changed otherwise, or a new pen,
    // needs reset() first.
    void paint(QPainter *painter,
               const QPainterPath &outline,
               const QPen &pen,
               const Widths &widths = Widths());
    void reset();
    bool hasPixels() const { return !m_image.isNull(); }
    // Whether the helpers are drawing it.
    bool isDrawnAhead() const { return m_job != 0; }
    // Called when a picture the helpers drew is here: its stroke repaints.
    void setOnReady(std::function<void()> ready) { m_ready = std::move(ready); }
    // Copies the picture of an outline of `elements` elements onto `painter`'s device, whose
    // top-left pixel lies at `origin` under `key` (see BoardDevicePixels); false when it has
    // no pixels for that key or lacks pieces of the outline.
    bool
    drawOnto(QPainter &painter, const QTransform &key, const QPoint &origin, int elements) const;

    // Strokes `outline` with `pen` and `widths` as a picture draws it.
    static void drawStroke(QPainter &painter,
                           const QPainterPath &outline,
                           const QPen &pen,
                           const Widths &widths);
    // The same inside `area` (the outline's coordinates), stroking only the pieces whose ink
    // reaches into it: a stroke across several tiles costs each tile its own share. Outside
    // `area` pixels may differ from the whole stroke's.
    static void drawStrokeIn(QPainter &painter,
                             const QPainterPath &outline,
                             const QPen &pen,
                             const Widths &widths,
                             const QRectF &area);
    // A copy of `path` that shares no data with it, to hand to another thread.
    static QPainterPath detached(const QPainterPath &path);

    // A view starts a paint: the pictures it uses from now on are kept over the others.
    static void beginPaint();

    static qint64 budget();
    static void setBudget(qint64 bytes);
    static qint64 usedBytes();
    // Pictures drawn whole since the program started: the work a paint does beyond
    // copying pixels and adding new pieces.
    static quint64 drawnWhole();
    // Pieces drawn into pictures as their strokes grew: the work a paint does on a stroke
    // being written.
    static quint64 piecesAdded();
    // Pictures the helpers drew whole since the program started.
    static quint64 drawnAhead();
    // Every picture gives its pixels up.
    static void releaseAll();

private:
    bool matches(const QTransform &key) const;
    // What bringing the picture up to `outline` through `key` costs the interface thread, in
    // elements stroked.
    qint64 catchUpCost(const QPainterPath &outline, qreal width, const QTransform &key) const;
    // Draws the elements of `outline` from `from` on into the picture, growing it first
    // when they reach beyond it; false when the picture would be too large to keep or
    // finds no room in the budget.
    bool drawIn(const QPainterPath &outline, int from, const QPen &pen, const Widths &widths);
    // Has the helpers draw the whole outline through `key`, unless they are at it; false when
    // the picture would be too large to keep or finds no room in the budget.
    bool drawAhead(const QPainterPath &outline,
                   const QPen &pen,
                   const Widths &widths,
                   const QTransform &key);
    void takeDrawn(QImage image, int elements, const QTransform &key, const QRect &area);
    void withdrawJob();
    // Paints what the picture has, scaled onto `pixels` when it was drawn for another key.
    void paintAsItIs(QPainter *painter, const BoardDevicePixels &pixels) const;
    void resize(const QRect &area);
    // Draws the parts of the stroke before element `lastPart` into the picture of its whole
    // parts, as far as it lacks them.
    void keepWholeParts(const QPainterPath &outline,
                        const QPen &pen,
                        const Widths &widths,
                        int lastPart);
    void adopt(const QImage &image, const QRect &area);
    // Marks the picture as used by the current paint.
    void touch();
    // The budget all pictures share.
    static BoardMemoryBudget<BoardStrokePicture> &memory();

    QImage m_image;
    // The stroke's parts that no piece joins any more (those before m_wholeElements), for
    // a long stroke: each new piece's area is put back from it.
    QImage m_whole;
    int m_wholeElements = 0;
    // The device pixels the picture covers, before the painter's whole-pixel offset.
    QRect m_area;
    // The painter's device transform without that offset.
    QTransform m_key;
    int m_drawnElements = 0;
    // The helpers' job drawing it (0: none), the key it draws for, and the bytes it holds in
    // the budget until its picture is here.
    quint64 m_job = 0;
    QTransform m_jobKey;
    qint64 m_jobBytes = 0;
    std::function<void()> m_ready;
    BoardMemoryBudget<BoardStrokePicture>::Place m_place;
};

} // namespace LS
