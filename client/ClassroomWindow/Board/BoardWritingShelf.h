#pragma once

#include <QGraphicsItem>

namespace LS {

// Holds a few hundred of a writing layer's strokes, so that the layer's own children stay
// few however long the class: the scene sorts an item's children again whenever one is
// added, and goes over all of them on each paint and whenever one of them changes. A
// shelf draws nothing and takes no events; its strokes keep the stacking order they were
// made in.
class BoardWritingShelf : public QGraphicsItem
{
public:
    explicit BoardWritingShelf(QGraphicsItem *layer);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

} // namespace LS
