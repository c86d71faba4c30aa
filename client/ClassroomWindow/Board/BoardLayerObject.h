#pragma once

#include "ClassroomWindow/Board/BoardObject.h"

namespace LS {

class BoardLayer;

// An item inside one of the scene's layers, in that layer's coordinates. A squeezable
// object holds heavy content only while it lies in the visible part of the board.
class BoardLayerObject : public BoardObject
{
    Q_OBJECT
public:
    BoardLayerObject(bool squeezable, BoardLayer *layer);

    virtual void squeeze();
    virtual void unsqueeze();
    // Removal by the local user.
    virtual void processRemoving();
    virtual bool isRemovable() const;

    bool isRemoved() const { return m_removed; }
    // The eraser's preview: a removed-marked object shows faded.
    void setRemoved(bool removed);
    bool isSqueezable() const { return m_squeezable; }
    BoardLayer *getLayer() const { return m_layer; }

    QRectF transformToScaled(const QRectF &rect) const;
    QPointF transformToScaled(const QPointF &point) const;
    QSizeF transformToScaled(const QSizeF &size) const;
    QPointF transformFromScaled(const QPointF &point) const;
    QSizeF transformFromScaled(const QSizeF &size) const;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    bool m_removed = false;
    const bool m_squeezable;
    BoardLayer *const m_layer;
};

} // namespace LS
