#pragma once

#include "ClassroomWindow/Board/BoardLayerObject.h"
#include "ClassroomWindow/Board/BoardStrokePicture.h"

#include <QPainterPath>
#include <QPen>

namespace LS {

class BoardWritingLayer;

// One freehand stroke in the writing layer, named across the room by its writer's unit
// id and uid. It starts hidden; its layer shows it once it has points.
class BoardAbstractWritingUnit : public BoardLayerObject
{
    Q_OBJECT
public:
    // This client sends at most this many segments in one stroke, about 15 s of writing
    // without a pause; a longer one goes on as a new stroke.
    static constexpr int kMaxSentSegments = 2000;
    // A stroke takes at most this many, its writer's bound with room for a writer who
    // sends more; it drops the rest.
    static constexpr int kMaxSegments = 2 * kMaxSentSegments;

    BoardAbstractWritingUnit(double width,
                             const QColor &color,
                             unsigned int unitId,
                             unsigned int userId,
                             BoardWritingLayer *layer);

    virtual QPainterPath outline() const = 0;
    // Points in the writing layer's coordinates.
    virtual void addPoints(const QPointF &first, const QPointF &second) = 0;

    unsigned int getUnitId() const { return m_unitId; }
    unsigned int getUserId() const { return m_userId; }
    quint64 getUniqueId() const { return quint64(m_unitId) << 32 | m_userId; }
    QPen getPen() const { return m_pen; }
    double getPenWidth() const { return m_pen.widthF(); }
    QColor getPenColor() const { return m_pen.color(); }
    // The pieces added from now on are `width` wide; those before keep their width.
    void setPenWidth(double width);
    // Pressure does not change the ink.
    void setPenColorAlpha(double) {}

    int getSegmentCount() const { return m_segments; }
    // Whether the stroke takes another segment; past its bound it tells the log once that
    // it drops them.
    bool acceptsSegment();

    // Whether the local user may select and erase it: the teacher, or its writer.
    bool isEditable() const;
    bool isRemovable() const override;
    void squeeze() override;
    void unsqueeze() override;
    void processRemoving() override;

    // Whether the helpers are drawing its picture.
    bool isPictureDrawnAhead() const { return m_picture.isDrawnAhead(); }
    // Copies its picture, when it has one for `key`, as BoardStrokePicture::drawOnto does.
    bool drawPictureOnto(QPainter &painter, const QTransform &key, const QPoint &origin) const;
    const BoardStrokePicture::Widths &getWidths() const { return m_widths; }

    // A finished stroke is drawn by its layer with the others (BoardInkCache), not on its
    // own; it keeps no picture then, and draws only its selection frame.
    bool isBaked() const { return m_baked; }
    void setBaked(bool baked);
    // Its place among its layer's strokes: drawn over those of a lower order.
    quint64 getInkOrder() const { return m_inkOrder; }

    QRectF rect() const override;
    // rect() with room to grow, so that a stroke being written on repaints only its new
    // pieces instead of its whole area at each one.
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void draw(QPainter *painter) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    // The outline gained a piece with these bounds (layer coordinates).
    void outlineGrew(const QRectF &pieceBounds);
    // The outline was replaced as a whole.
    void outlineReplaced();

private:
    // Its ink or width changed.
    void changed();
    void setPaintBounds(const QRectF &bounds);
    // Grows the paint bounds, with room, when rect() no longer fits in them.
    bool fitPaintBounds();

    // The width of the next piece.
    QPen m_pen;
    // The widths of the pieces, when they differ.
    BoardStrokePicture::Widths m_widths;
    // Half the widest of them and of the next piece.
    QMarginsF m_margins;
    QRectF m_outlineBounds;
    bool m_hasOutline = false;
    QRectF m_paintBounds;
    BoardStrokePicture m_picture;
    int m_segments = 0;
    bool m_dropsSegments = false;
    bool m_baked = false;
    BoardWritingLayer *const m_writingLayer;
    // Its place among the strokes its layer draws on their own (0: not among them).
    quint64 m_changeOrder = 0;
    // Its place among all the layer's strokes, which its ink keeps: the order of its last
    // change (0: none yet).
    quint64 m_inkOrder = 0;
    // Its z is to follow its ink order before the next paint.
    bool m_unstacked = false;
    friend class BoardWritingLayer;
    const unsigned int m_unitId;
    const unsigned int m_userId;
};

} // namespace LS
