#pragma once

#include <QEvent>
#include <QLineF>
#include <QPointF>

#include <functional>

namespace LS {

// One smart-pen action on its way from the pen bridge to a board's writing layer.
class PenEvent : public QEvent
{
public:
    enum PenAction {
        Up = 1,
        Down = 2,
        Writing = 3,  // a sample with the pen on the paper
        Hovering = 4, // a sample with the pen above the paper
    };

    static const QEvent::Type PenQtEvent;

    PenEvent(PenAction action, const QPointF &first, const QPointF &second);
    PenEvent(
        PenAction action, const QPointF &first, const QPointF &second, int pressure, double width);

    bool isUp() const { return m_action == Up; }
    bool isDown() const { return m_action == Down; }
    bool isWriting() const { return m_action == Writing; }
    bool isHovering() const { return m_action == Hovering; }
    // A point update: writing or hovering.
    bool isUsing() const { return isWriting() || isHovering(); }
    // Down and up always; a sample only when it moves.
    bool isOk() const;

    PenAction getAction() const { return m_action; }
    QLineF getLine() const { return m_line; }
    QPointF getPoint1() const { return m_point1; }
    QPointF getPoint2() const { return m_point2; }
    int getPressure() const { return m_pressure; }
    double getWidth() const { return m_width; }
    double getDistance() const { return m_line.length(); }

    PenEvent offseted(double dx, double dy) const;
    // Every x mapped by fx and every y by fy; unchanged when either is empty.
    PenEvent transformed(const std::function<double(double)> &fx,
                         const std::function<double(double)> &fy) const;

private:
    QLineF m_line;
    QPointF m_point1;
    QPointF m_point2;
    PenAction m_action;
    int m_pressure = 0;
    double m_width = 0.0;
};

} // namespace LS
