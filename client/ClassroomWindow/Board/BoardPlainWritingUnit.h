#pragma once

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"

namespace LS {

// A stroke of straight pieces, one per pair of samples: smart-pen strokes and the strokes
// of others that were not drawn with a mouse.
class BoardPlainWritingUnit : public BoardAbstractWritingUnit
{
    Q_OBJECT
public:
    using BoardAbstractWritingUnit::BoardAbstractWritingUnit;

    QPainterPath outline() const override { return m_outline; }
    void addPoints(const QPointF &first, const QPointF &second) override;

private:
    QPainterPath m_outline;
};

} // namespace LS
