#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

namespace LS {

// A frame the user drags with the left button inside a bound area of its parent.
// It reports on which side of a horizontal line (the evented bound) its top edge
// lies, during and at the end of a drag.
class MoveableWidget : public QFrame
{
    Q_OBJECT
public:
    enum EnventMode {
        EventReport = 0, // bound reports are delivered
        EventSilent = 1, // bound reports are suppressed
    };

    explicit MoveableWidget(QWidget *parent = nullptr);

    void SetMovable(bool movable) { m_movable = movable; }
    void SetBoundRect(const QRect &rect) { m_boundRect = rect; }
    QRect boundRect() const { return m_boundRect; }
    void SetEventedBound(int y) { m_eventedBound = y; }
    void SetEventMode(EnventMode mode) { m_eventMode = mode; }

    bool isAboveBound() const;
    QPoint offsetForBound(const QPoint &step) const;
    void onCrossOverBound(const QPoint &pos, const QPoint &step);

    virtual void onMoveIn() {}
    virtual void onMoveOut() {}
    virtual void setYBoundCheckEnabled(bool enabled) { m_topCheck = enabled; }
    virtual bool isMoveable(const QPoint &localPos)
    {
        Q_UNUSED(localPos)
        return true;
    }

signals:
    void moved(QPoint pos);
    void moveToBoudingLower();
    void moveToBoudingUpper();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

    bool hasBoundReports() const { return m_eventedBound >= 0 && m_eventMode == EventReport; }
    void finishDrag();

    bool m_dragging = false;

private:
    bool m_movable = true;
    QPoint m_lastPointerPos;
    QPoint m_posAtPress;
    QRect m_boundRect;
    int m_eventedBound = -1;
    EnventMode m_eventMode = EventReport;
    bool m_topCheck = true;
};

} // namespace LS
