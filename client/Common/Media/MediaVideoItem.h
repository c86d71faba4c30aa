#pragma once

#include <QGraphicsObject>

namespace LS {

class MediaFrameSink;

// A video output inside a graphics scene: a rectangle of size() at the item's origin showing its
// sink's latest picture centred with its aspect kept, on black. Point a player at it with
// player->setFrameSink(item->frameSink()).
class MediaVideoItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit MediaVideoItem(QGraphicsItem *parent = nullptr);

    MediaFrameSink *frameSink() const { return m_sink; }

    void setSize(const QSizeF &size);
    QSizeF size() const { return m_size; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    MediaFrameSink *m_sink;
    QSizeF m_size;
};

} // namespace LS
