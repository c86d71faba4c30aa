/*
 * Carries a pen stroke segment as a Qt event; offseted and transformed return changed copies and
 * leave the original, its pressure and its width as they were.
 */
#include "PenEvent.h"

namespace LS {

// Lies in the range Qt leaves to applications, which starts at QEvent::User (1000).
const QEvent::Type PenEvent::PenQtEvent = static_cast<QEvent::Type>(1001);

PenEvent::PenEvent(PenAction action, const QPointF &first, const QPointF &second)
    : PenEvent(action, first, second, 0, 0.0)
{
}

PenEvent::PenEvent(
    PenAction action, const QPointF &first, const QPointF &second, int pressure, double width)
    : QEvent(PenQtEvent)
    , m_line(first, second)
    , m_point1(first)
    , m_point2(second)
    , m_action(action)
    , m_pressure(pressure)
    , m_width(width)
{
}

bool PenEvent::isOk() const
{
    if (isUp() || isDown())
        return true;
    // Other actions need two different points; an up or down counts even without movement.
    return m_point1 != m_point2;
}

PenEvent PenEvent::offseted(double dx, double dy) const
{
    const QPointF shift(dx, dy);
    return PenEvent(m_action, m_point1 + shift, m_point2 + shift, m_pressure, m_width);
}

PenEvent PenEvent::transformed(const std::function<double(double)> &fx,
                               const std::function<double(double)> &fy) const
{
    // If either mapping is missing, neither axis is changed.
    if (!fx || !fy)
        return *this;
    const auto map = [&](const QPointF &point) { return QPointF(fx(point.x()), fy(point.y())); };
    return PenEvent(m_action, map(m_point1), map(m_point2), m_pressure, m_width);
}

} // namespace LS
