/*
 * Gives an item its layer's coordinates, and announces a squeezable one to the scene when it is
 * shown. The conversions are handed on to the layer, with fixed values in place of a result when
 * there is none.
 */
#include "BoardLayerObject.h"

#include "ClassroomWindow/Board/BoardLayer.h"
#include "ClassroomWindow/Board/BoardScene.h"

namespace LS {

BoardLayerObject::BoardLayerObject(bool squeezable, BoardLayer *layer)
    : BoardObject(layer), m_squeezable(squeezable), m_layer(layer)
{
    // Starts hidden so that the first showing is a change of visibility, which itemChange() needs
    // to register the object.
    if (m_squeezable)
        setVisible(false);
}

void BoardLayerObject::squeeze() {}

void BoardLayerObject::unsqueeze() {}

void BoardLayerObject::processRemoving() {}

bool BoardLayerObject::isRemovable() const
{
    return false;
}

void BoardLayerObject::setRemoved(bool removed)
{
    m_removed = removed;
    // Only marks and fades the item, which stays in its scene; unmarking sets full opacity.
    setOpacity(removed ? 0.4 : 1.0);
}

QRectF BoardLayerObject::transformToScaled(const QRectF &rect) const
{
    return m_layer ? m_layer->transformToScaled(rect) : QRectF(0, 0, 0, 0);
}

QPointF BoardLayerObject::transformToScaled(const QPointF &point) const
{
    return m_layer ? m_layer->transformToScaled(point) : QPointF(0, 0);
}

QSizeF BoardLayerObject::transformToScaled(const QSizeF &size) const
{
    // Without a layer the size is an invalid one, while points become the origin.
    return m_layer ? m_layer->transformToScaled(size) : QSizeF(-1, -1);
}

QPointF BoardLayerObject::transformFromScaled(const QPointF &point) const
{
    return m_layer ? m_layer->transformFromScaled(point) : QPointF(0, 0);
}

QSizeF BoardLayerObject::transformFromScaled(const QSizeF &size) const
{
    return m_layer ? m_layer->transformFromScaled(size) : QSizeF(-1, -1);
}

QVariant BoardLayerObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Runs at each change from hidden to shown, so the same object can be handed to the scene
    // repeatedly.
    if (change == ItemVisibleHasChanged && m_squeezable && value.toBool()) {
        if (BoardScene *boardScene = getBoardScene())
            boardScene->addSqueezableObject(this);
    }
    return BoardObject::itemChange(change, value);
}

} // namespace LS
