#pragma once

#include <QGraphicsObject>

namespace LS {

class BoardScene;
class BoardView;

// Base of every item of a board scene: layers, objects, strokes and indicators. The
// bounding rectangle and the painting come from rect() and draw().
class BoardObject : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit BoardObject(QGraphicsItem *parent);

    virtual QRectF rect() const = 0;
    virtual void draw(QPainter *painter) = 0;
    virtual void handleAddedToSceneEvent(QGraphicsScene *scene);
    virtual void handleRemovedFromSceneEvent(QGraphicsScene *scene);

    BoardScene *getBoardScene() const;
    BoardView *getBoardView() const;
    QRectF getSceneRect() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    // The object left its scene through destroy(); it is deleted later.
    void destroyed();

public slots:
    void destroy();

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
};

} // namespace LS
