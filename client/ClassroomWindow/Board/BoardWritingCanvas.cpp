/*
 * Shows a mouse stroke while it is being drawn and gives its path to the writing layer when it
 * ends. Showing or resizing the canvas asks the drawing pool for a blank picture, and a press
 * makes one on the spot if none has come. Each move then extends the stroke in two coordinate
 * systems, paints the new piece and repaints its area, and the release goes through clear(), which
 * hands the path over and wipes the ink. The picture, its painter and the pool's job are set up
 * and dropped together, so code that changes one must keep the others in step.
 */
#include "BoardWritingCanvas.h"

#include "ClassroomWindow/Board/BoardDrawingPool.h"
#include "ClassroomWindow/Board/BoardIndicatorLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"
#include "ClassroomWindow/Board/BoardWritingLayer.h"
#include "ClassroomWindow/Canvas/CoursewareType.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace LS {
namespace {

// Called while the base class is being constructed, before m_layer is set, so it takes the layer
// as an argument. Without a layer or a scene the result is null.
BoardLayer *indicatorLayerOf(BoardWritingLayer *layer)
{
    BoardScene *scene = layer ? layer->getBoardScene() : nullptr;
    return scene ? scene->getIndicatorLayer() : nullptr;
}

} // namespace

// Shared by all canvases; 0 means that no canvas has worked it out yet.
int BoardWritingCanvas::m_scalingFactor = 0;

BoardWritingCanvas::BoardWritingCanvas(BoardWritingLayer *layer)
    : BoardLayerObject(false, indicatorLayerOf(layer))
    , m_pen(Qt::NoBrush, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
    , m_layer(layer)
{
    setVisible(false);
    if (m_scalingFactor == 0) {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        // Whole factors only: a ratio of 1.5 gives 1 and 2.75 gives 2, while 3 and above are held
        // at 2 to limit the picture's size.
        m_scalingFactor = ratio < 3 ? qMax(1, static_cast<int>(ratio)) : 2;
    }
}

BoardWritingCanvas::~BoardWritingCanvas()
{
    releasePicture();
}

void BoardWritingCanvas::show()
{
    setVisible(true);
    // After setVisible(), as nothing is prepared for a hidden canvas.
    prepareAhead();
}

void BoardWritingCanvas::hide()
{
    clear();
    setVisible(false);
    releasePicture();
}

QSize BoardWritingCanvas::pictureSize() const
{
    // Rounded before scaling: 100.4 x 50.6 at factor 2 gives 200 x 102. The initial size of -1 x
    // -1 stays negative and so counts as empty.
    return QSize(qRound(m_size.width()), qRound(m_size.height())) * m_scalingFactor;
}

void BoardWritingCanvas::releasePicture()
{
    // With m_job back at 0, prepareAhead() can start a job for another size.
    if (m_job != 0)
        BoardDrawingPool::withdraw(m_job);
    m_job = 0;
    m_inked = false;
    // The painter goes first, since it must not outlive the image it is open on.
    delete m_painter;
    m_painter = nullptr;
    delete m_picture;
    m_picture = nullptr;
}

void BoardWritingCanvas::adoptPicture(const QImage &picture)
{
    // Without a picture the paths still grow, so the stroke is handed over even though its pieces
    // are not painted.
    if (picture.isNull())
        return;
    // Callers make sure that no picture is held, as the old pointers are overwritten without being
    // deleted.
    m_picture = new QImage(picture);
    m_painter = new QPainter(m_picture);
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setPen(m_pen);
}

void BoardWritingCanvas::prepareAhead()
{
    // Boards not written on with the pen tool keep none.
    if (m_picture || m_job != 0 || !m_layer || !m_layer->isPrepared() || !isVisible() ||
        pictureSize().isEmpty())
        return;
    const QSize size = pictureSize();
    // The first function captures only the size and touches no member; the second one stores the
    // result in the canvas.
    m_job = BoardDrawingPool::start(
        [size] {
            QImage picture(size, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::transparent);
            return picture;
        },
        [this, size](QImage picture) {
            m_job = 0;
            // The size may have changed since the job began; a picture of the old size is dropped.
            if (!m_picture && size == pictureSize())
                adoptPicture(picture);
        });
}

void BoardWritingCanvas::ensurePicture()
{
    if (m_picture || pictureSize().isEmpty())
        return;
    if (m_job != 0)
        BoardDrawingPool::withdraw(m_job);
    m_job = 0;
    QImage picture(pictureSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    adoptPicture(picture);
}

void BoardWritingCanvas::clear()
{
    // A press without a move leaves only a starting point, which counts as empty, so nothing is
    // emitted. The emit comes before the paths are reset.
    if (!m_currentPath.isEmpty())
        emit pathReady(m_currentPath);
    m_devicePath = QPainterPath();
    m_currentPath = QPainterPath();
    m_inked = false;
    if (m_picture) {
        // The painter stays open on the picture; clearing goes through it.
        if (m_painter) {
            m_painter->save();
            // Painting transparent over ink in the default mode would change nothing; Source
            // replaces the pixels. The save and restore around it keep this mode from the next
            // pieces.
            m_painter->setCompositionMode(QPainter::CompositionMode_Source);
            m_painter->fillRect(m_picture->rect(), Qt::transparent);
            m_painter->restore();
        } else {
            m_picture->fill(Qt::transparent);
        }
    }
    update();
}

void BoardWritingCanvas::setSize(const QSizeF &size)
{
    prepareGeometryChange();
    if (size.width() < 0 || size.height() < 0)
        return;
    if (qFuzzyCompare(size.width(), m_size.width()) &&
        qFuzzyCompare(size.height(), m_size.height()))
        return;
    m_size = size;
    // Ink painted so far goes with the old picture, but m_currentPath is kept, so the stroke
    // handed over is still whole.
    releasePicture();
    prepareAhead();
}

void BoardWritingCanvas::setOffset(const QPointF &offset)
{
    m_offset = offset;
    setPos(offset);
}

void BoardWritingCanvas::setPenWidth(double width)
{
    m_pen.setWidthF(TransformXFromStandardReal(width * 10) * m_scalingFactor);
    applyPen();
}

void BoardWritingCanvas::setPenColor(const QColor &color)
{
    m_pen.setColor(color);
    applyPen();
}

void BoardWritingCanvas::applyPen()
{
    // A painter keeps its own copy of the pen. With none open, adoptPicture() sets the pen later.
    if (m_painter)
        m_painter->setPen(m_pen);
}

QRectF BoardWritingCanvas::rect() const
{
    if (m_size.width() < 0 || m_size.height() < 0)
        return QRectF();
    return QRectF(QPointF(0, 0), m_size);
}

void BoardWritingCanvas::draw(QPainter *painter)
{
    if (painter && m_picture && m_inked)
        painter->drawImage(rect(), *m_picture);
}

void BoardWritingCanvas::handleMousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event)
        startAt(event->scenePos());
}

void BoardWritingCanvas::startAt(const QPointF &position)
{
    ensurePicture();
    m_devicePath = QPainterPath(position * m_scalingFactor);
    m_currentPath = QPainterPath(m_layer ? m_layer->transformToScaled(position) : position);
}

void BoardWritingCanvas::handleMouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // A move of no length is drawn too: it is sent like any other, and every board draws it.
    if (!event)
        return;
    addSegment(event->lastScenePos(), event->scenePos());
}

void BoardWritingCanvas::addSegment(const QPointF &last, const QPointF &current)
{
    const qreal factor = m_scalingFactor;
    const QPointF deviceCurrent = current * factor;
    const QPointF deviceLast = last * factor;
    const QPointF scaledCurrent = m_layer ? m_layer->transformToScaled(current) : current;
    const QPointF scaledLast = m_layer ? m_layer->transformToScaled(last) : last;

    // Starts where the previous piece ended, so it must be read before m_devicePath is extended.
    QPainterPath piece(m_devicePath.currentPosition());
    // Each piece ends halfway to the new sample, with the previous sample as control point, which
    // rounds the corners: samples (0,0), (10,0), (10,10) give curves ending at (5,0) and (10,5). A
    // piece of no length ends on the sample itself.
    piece.quadTo(deviceLast, (deviceCurrent + deviceLast) / 2);
    m_devicePath.quadTo(deviceLast, (deviceCurrent + deviceLast) / 2);
    m_currentPath.quadTo(scaledLast, (scaledLast + scaledCurrent) / 2);

    if (!m_painter)
        return;
    // From scene to picture pixels: with offset (0,300) and factor 2, scene point (100,350) is
    // (200,700) in the path and (200,100) in the picture.
    piece.translate(-m_offset * factor);
    m_painter->drawPath(piece);
    m_inked = true;
    // Only the new piece is repainted, grown by the pen, in item coordinates.
    const qreal grow = m_pen.widthF() / 2 + 1;
    const QRectF dirty = piece.boundingRect().adjusted(-grow, -grow, grow, grow);
    update(QRectF(dirty.topLeft() / factor, dirty.size() / factor));
}

void BoardWritingCanvas::handleMouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    clear();
}

} // namespace LS
