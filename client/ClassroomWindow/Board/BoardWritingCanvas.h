#pragma once

#include "ClassroomWindow/Board/BoardLayerObject.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"

#include <QPainterPath>
#include <QPen>

namespace LS {

class BoardWritingLayer;

// The live surface of a mouse stroke in progress: each new piece is painted into an
// off-screen picture at device resolution and only that piece is repainted. When the
// stroke ends the finished path goes to the writing layer. It lies in the indicator
// layer, so its coordinates are the scene's, and covers the visible part of the board.
// Only the board written on with the pen tool holds a picture: the board's helpers prepare
// it when the tool is taken or the board takes a new size, and it goes with the tool.
class BoardWritingCanvas : public BoardLayerObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardWritingCanvas(BoardWritingLayer *layer);
    ~BoardWritingCanvas() override;

    void show();
    // Clears first, so a stroke in progress is handed over.
    void hide();
    // Hands a non-empty path over through pathReady, then empties the picture.
    void clear();

    // Keeps the picture only when it is of that size.
    void setSize(const QSizeF &size);
    QSizeF getSize() const { return m_size; }
    void setOffset(const QPointF &offset);
    QPointF getOffset() const { return m_offset; }
    // A writing width in pixels of a 1920-wide view.
    void setPenWidth(double width);
    void setPenColor(const QColor &color);
    QPen getPen() const { return m_pen; }
    QPainterPath getCurrentPath() const { return m_currentPath; }
    // Null while it holds none.
    const QImage *getPicture() const { return m_picture; }

    QRectF rect() const override;
    void draw(QPainter *painter) override;

    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    // A stroke starts at a scene position, as a press there starts one.
    void startAt(const QPointF &position);
    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    // One more piece of the stroke between two scene positions, one of no length too:
    // that is how a stroke ends on its release point.
    void addSegment(const QPointF &last, const QPointF &current);

    static int scalingFactor() { return m_scalingFactor; }

signals:
    void pathReady(const QPainterPath &path);

private:
    void applyPen();
    // The picture's size in device pixels.
    QSize pictureSize() const;
    void adoptPicture(const QImage &picture);
    void releasePicture();
    // Has the helpers prepare a picture of the present size, unless it has one.
    void prepareAhead();
    // A picture of the present size, now: a stroke begins.
    void ensurePicture();

    QPen m_pen;
    QSizeF m_size = QSizeF(-1, -1);
    QPointF m_offset;
    QImage *m_picture = nullptr;
    QPainter *m_painter = nullptr;
    // The helpers' job preparing a picture (0: none).
    quint64 m_job = 0;
    // Whether the picture holds ink: an empty one covers the whole view for nothing.
    bool m_inked = false;
    // The stroke in scene coordinates times the scaling factor, and in the writing
    // layer's coordinates.
    QPainterPath m_devicePath;
    QPainterPath m_currentPath;
    BoardWritingLayer *const m_layer;

    static int m_scalingFactor;
};

} // namespace LS
