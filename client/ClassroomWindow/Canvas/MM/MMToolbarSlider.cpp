/*
 * Sets the value from the pressed position after the base class has handled the press, and reports
 * press and release with the value.
 */
#include "MMToolbarSlider.h"

#include <QMouseEvent>

namespace LS {

MMToolbarSlider::MMToolbarSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
}

void MMToolbarSlider::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    const int x = qRound(event->localPos().x());
    // At width 200 and range 0 to 600, x 50 gives 150.
    const double fraction = width() > 0 ? double(x) / width() : 0.0;
    const int value = minimum() + int((maximum() - minimum()) * fraction);
    setValue(value);
    emit signal_mousePress(value);
}

void MMToolbarSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    emit signal_mouseRelease(value());
}

} // namespace LS
