#pragma once

#include "ClassroomWindow/Board/BoardObject.h"

namespace LS {

// One of a scene's layers. A scaled layer spans 1920 units across one page of
// 1920 / page-ratio units and maps that space onto the scene through its transform, so
// that its children keep their coordinates when the view is resized.
class BoardLayer : public BoardObject
{
    Q_OBJECT
public:
    BoardLayer(bool scaled, BoardScene *scene);

    virtual void fit();
    virtual void squeeze();
    virtual void unsqueeze();
    virtual void setAllOperable(bool operable);
    virtual void setPenOperable(bool operable);

    bool isScaled() const { return m_scaled; }
    qreal getScaleX() const { return m_scaleX; }
    qreal getScaleY() const { return m_scaleY; }

    // Scene to layer coordinates and back; unchanged on a layer that is not scaled.
    QRectF transformToScaled(const QRectF &rect) const;
    QPointF transformToScaled(const QPointF &point) const;
    QSizeF transformToScaled(const QSizeF &size) const;
    QRectF transformFromScaled(const QRectF &rect) const;
    QPointF transformFromScaled(const QPointF &point) const;
    QSizeF transformFromScaled(const QSizeF &size) const;

    QRectF rect() const override;
    void draw(QPainter *painter) override;

private:
    const bool m_scaled;
    qreal m_scaleX = 1.0;
    qreal m_scaleY = 1.0;
};

} // namespace LS
