/*
 * Repaints a graphics item whenever its frame sink announces a new picture, and lets the sink draw
 * that picture over a black rectangle.
 */
#include "Common/Media/MediaVideoItem.h"

#include "Common/Media/MediaFrameSink.h"

#include <QPainter>

namespace LS {

MediaVideoItem::MediaVideoItem(QGraphicsItem *parent)
    : QGraphicsObject(parent), m_sink(new MediaFrameSink(this))
{
    connect(m_sink, &MediaFrameSink::frameChanged, this, [this] { update(); });
}

void MediaVideoItem::setSize(const QSizeF &size)
{
    if (size == m_size)
        return;
    // Must run while m_size still holds the old size, because boundingRect() reads it.
    prepareGeometryChange();
    m_size = size;
}

QRectF MediaVideoItem::boundingRect() const
{
    return QRectF(QPointF(), m_size);
}

void MediaVideoItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF area = boundingRect();
    painter->fillRect(area, Qt::black);
    m_sink->drawLastFrame(painter, area);
}

} // namespace LS
