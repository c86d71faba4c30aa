/*
 * Declares a box shape whose outline is a child QGraphicsRectItem, kept up to date by overriding
 * buildShape().
 */
#pragma once

#include "ClassroomWindow/Board/BoardBoxShapeObject.h"

QT_BEGIN_NAMESPACE
class QGraphicsRectItem;
QT_END_NAMESPACE

namespace LS {

// A rectangle.
class BoardRectangleShapeObject : public BoardBoxShapeObject
{
    Q_OBJECT
public:
    explicit BoardRectangleShapeObject(BoardObjectLayer *layer);

    void buildShape(const QRectF &rect) override;

private:
    QGraphicsRectItem *m_item;
};

} // namespace LS
