#pragma once

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"

namespace LS {

// A mouse stroke: a curve through the midpoints of its samples.
class BoardSmoothWritingUnit : public BoardAbstractWritingUnit
{
    Q_OBJECT
public:
    using BoardAbstractWritingUnit::BoardAbstractWritingUnit;

    QPainterPath outline() const override { return m_outline; }
    void addPoints(const QPointF &first, const QPointF &second) override;
    // The finished path of a local stroke, as the live canvas drew it.
    void setPath(const QPainterPath &path);

private:
    QPainterPath m_outline;
};

} // namespace LS
