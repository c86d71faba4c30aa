#pragma once

#include "ClassroomWindow/Board/BoardBoxShapeObject.h"

#include <QPolygonF>

QT_BEGIN_NAMESPACE
class QGraphicsPolygonItem;
QT_END_NAMESPACE

namespace LS {

// A polygon whose vertices follow from its rectangle.
class BoardPolygonShapeObject : public BoardBoxShapeObject
{
    Q_OBJECT
public:
    explicit BoardPolygonShapeObject(BoardObjectLayer *layer);

    void buildShape(const QRectF &rect) override;
    virtual QPolygonF buildShapeVertexes(const QRectF &rect) const = 0;

private:
    QGraphicsPolygonItem *m_item;
};

} // namespace LS
