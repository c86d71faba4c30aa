#include "BoardPlainWritingUnit.h"

namespace LS {

void BoardPlainWritingUnit::addPoints(const QPointF &first, const QPointF &second)
{
    prepareGeometryChange();
    // The round caps and joins make the pieces one line.
    m_outline.moveTo(first);
    m_outline.lineTo(second);
    update();
}

} // namespace LS
