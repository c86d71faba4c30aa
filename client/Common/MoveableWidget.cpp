#include "MoveableWidget.h"

#include "PointerPos.h"

#include <QMouseEvent>

namespace LS {

MoveableWidget::MoveableWidget(QWidget *parent) : QFrame(parent) {}

bool MoveableWidget::isAboveBound() const
{
    return m_eventedBound < 0 || y() <= m_eventedBound;
}

// A step that would leave the area is dropped on that axis rather than shortened,
// so the frame never jumps to the edge. The area always starts at the parent's origin.
QPoint MoveableWidget::offsetForBound(const QPoint &step) const
{
    if (m_boundRect.width() <= 0 || m_boundRect.height() <= 0)
        return step;

    QPoint allowed = step;
    const int newX = x() + step.x();
    if (newX < 0 || newX >= m_boundRect.width() - width())
        allowed.setX(0);
    const int newY = y() + step.y();
    if ((newY < 0 && m_topCheck) || newY >= m_boundRect.height() - height())
        allowed.setY(0);
    return allowed;
}

// Reported on every step on that side, not only when the line is crossed.
void MoveableWidget::onCrossOverBound(const QPoint &pos, const QPoint &step)
{
    if (!hasBoundReports())
        return;
    if (step.y() > 0 && pos.y() > m_eventedBound)
        emit moveToBoudingLower();
    else if (step.y() <= 0 && pos.y() <= m_eventedBound)
        emit moveToBoudingUpper();
}

void MoveableWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_movable || !(event->buttons() & Qt::LeftButton))
        return;
    if (event->button() == Qt::LeftButton) {
        m_lastPointerPos = roundedPointerPos(event->screenPos());
        m_posAtPress = pos();
    }
    QFrame::mousePressEvent(event);
}

void MoveableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_movable || !(event->buttons() & Qt::LeftButton))
        return;
    if (!isMoveable(roundedPointerPos(event->localPos())))
        return;

    m_dragging = true;
    const QPoint globalPos = roundedPointerPos(event->screenPos());
    const QPoint step = globalPos - m_lastPointerPos;
    m_lastPointerPos = globalPos;
    move(pos() + offsetForBound(step));
    onCrossOverBound(pos(), step);
    QFrame::mouseMoveEvent(event);
}

void MoveableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_movable)
        finishDrag();
    QFrame::mouseReleaseEvent(event);
}

void MoveableWidget::leaveEvent(QEvent *event)
{
    finishDrag();
    QFrame::leaveEvent(event);
}

// A drag that ends where it began has not changed sides, so only the move itself
// is reported.
void MoveableWidget::finishDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    if (hasBoundReports() && pos() != m_posAtPress) {
        if (y() > m_eventedBound)
            onMoveOut();
        else
            onMoveIn();
    }
    emit moved(pos());
}

} // namespace LS
