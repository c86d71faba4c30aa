#pragma once

#include "ClassroomWindow/Board/BoardAbstractWritingUnit.h"

#include <QLineF>
#include <QVector>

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

    // The segments that take a stroke whose last sample is `last` on to where it was
    // released: the curve through the midpoints would end halfway along the last pair.
    // Sent like any other, so every receiver draws the same end.
    static QVector<QLineF> endingSegments(const QPointF &last, const QPointF &release);

private:
    QPainterPath m_outline;
};

} // namespace LS
