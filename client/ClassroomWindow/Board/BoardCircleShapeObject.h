/*
 * An ellipse shape for the board: buildShape records the rectangle in the base class and stretches
 * the child item over it.
 */
#pragma once

#include "ClassroomWindow/Board/BoardBoxShapeObject.h"

QT_BEGIN_NAMESPACE
class QGraphicsEllipseItem;
QT_END_NAMESPACE

namespace LS {

// An ellipse inside its rectangle.
class BoardCircleShapeObject : public BoardBoxShapeObject
{
    Q_OBJECT
public:
    explicit BoardCircleShapeObject(BoardObjectLayer *layer);

    void buildShape(const QRectF &rect) override;

private:
    QGraphicsEllipseItem *m_item;
};

} // namespace LS
