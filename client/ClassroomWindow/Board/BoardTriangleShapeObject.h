/*
 * Declares a polygon shape that supplies only its three vertices and leaves the rest to the
 * polygon base class.
 */
#pragma once

#include "ClassroomWindow/Board/BoardPolygonShapeObject.h"

namespace LS {

class BoardTriangleShapeObject : public BoardPolygonShapeObject
{
    Q_OBJECT
public:
    explicit BoardTriangleShapeObject(BoardObjectLayer *layer) : BoardPolygonShapeObject(layer) {}

    QPolygonF buildShapeVertexes(const QRectF &rect) const override;
};

} // namespace LS
