#pragma once

// One optimised point of a connected pen, in the scene size set on the manager.
class RobotPenPoint
{
public:
    enum TouchState {
        Hovering = 0,
        Down = 1,
        Writing = 2,
        Up = 3,
    };

    RobotPenPoint(int touchState, double x, double y) : m_touchState(touchState), m_x(x), m_y(y) {}

    int touchState() const { return m_touchState; }
    double optimizeX() const { return m_x; }
    double optimizeY() const { return m_y; }
    void setOptimizeX(double x) { m_x = x; }
    void setOptimizeY(double y) { m_y = y; }

private:
    int m_touchState;
    double m_x;
    double m_y;
};
