#include "BoardSmoothWritingUnit.h"

namespace LS {

void BoardSmoothWritingUnit::addPoints(const QPointF &first, const QPointF &second)
{
    prepareGeometryChange();
    if (m_outline.isEmpty())
        m_outline.moveTo(first);
    // The same geometry as the live canvas draws, so both sides see one curve.
    m_outline.quadTo(first, (first + second) / 2);
    update();
}

void BoardSmoothWritingUnit::setPath(const QPainterPath &path)
{
    prepareGeometryChange();
    m_outline = path;
    update();
}

} // namespace LS
