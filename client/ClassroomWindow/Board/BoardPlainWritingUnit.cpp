#include "BoardPlainWritingUnit.h"

namespace LS {

void BoardPlainWritingUnit::addPoints(const QPointF &first, const QPointF &second)
{
    // The round caps and joins make the pieces one line.
    m_outline.moveTo(first);
    m_outline.lineTo(second);
    outlineGrew(QRectF(first, second).normalized());
}

} // namespace LS
