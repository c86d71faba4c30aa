#include "BoardSmoothWritingUnit.h"

namespace LS {

void BoardSmoothWritingUnit::addPoints(const QPointF &first, const QPointF &second)
{
    if (m_outline.isEmpty())
        m_outline.moveTo(first);
    // The same geometry as the live canvas draws, so both sides see one curve.
    QPainterPath piece(m_outline.currentPosition());
    piece.quadTo(first, (first + second) / 2);
    m_outline.quadTo(first, (first + second) / 2);
    outlineGrew(piece.boundingRect());
}

void BoardSmoothWritingUnit::setPath(const QPainterPath &path)
{
    m_outline = path;
    outlineReplaced();
}

QVector<QLineF> BoardSmoothWritingUnit::endingSegments(const QPointF &last, const QPointF &release)
{
    QVector<QLineF> segments;
    if (release != last)
        segments.append(QLineF(last, release));
    // A piece whose control point and end are both the release point ends the curve there.
    segments.append(QLineF(release, release));
    return segments;
}

} // namespace LS
