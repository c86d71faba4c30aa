/*
 * A board shape that supplies only the vertexes of a diamond inscribed in a rectangle, leaving the
 * rest to its base.
 */
#pragma once

#include "ClassroomWindow/Board/BoardPolygonShapeObject.h"

namespace LS {

class BoardDiamondShapeObject : public BoardPolygonShapeObject
{
    Q_OBJECT
public:
    explicit BoardDiamondShapeObject(BoardObjectLayer *layer) : BoardPolygonShapeObject(layer) {}

    QPolygonF buildShapeVertexes(const QRectF &rect) const override;
};

} // namespace LS
