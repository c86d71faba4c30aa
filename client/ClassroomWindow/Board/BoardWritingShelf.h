#pragma once

#include <QGraphicsItem>

namespace LS {

// Holds a few hundred of a writing layer's strokes that joined its ink, so that the layer's
// own children stay few however long the class: the scene sorts an item's children again
// whenever one is added, and goes over all of them on each paint and whenever one of them
// changes. A shelf draws nothing and takes no events. The strokes drawn on their own stand on
// a shelf of their own, which never settles, in their ink's order.
//
// A shelf whose strokes are all drawn with the layer's ink, none of them selected, settles:
// it then stands where no view looks and tells the scene that its strokes lie within it, so
// that neither a paint nor a hit test goes over them one by one. The layer unsettles it
// before anything of its strokes changes and before the scene is asked what lies where they
// are.
class BoardWritingShelf : public QGraphicsItem
{
public:
    explicit BoardWritingShelf(QGraphicsItem *layer);

    // `strokesArea` is where its strokes lie, in the layer's coordinates.
    void settle(const QRectF &strokesArea);
    void unsettle();
    bool isSettled() const { return m_settled; }
    // While settled.
    QRectF strokesArea() const { return m_strokesArea; }
    // When the scene was last asked about its strokes, on the layer's clock.
    qint64 lookedAt() const { return m_lookedAt; }
    void setLookedAt(qint64 ms) { m_lookedAt = ms; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    bool m_settled = false;
    QRectF m_strokesArea;
    qint64 m_lookedAt = 0;
};

} // namespace LS
