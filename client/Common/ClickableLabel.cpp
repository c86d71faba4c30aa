/*
 * Turns a left button release into clicked(), then hands every release on to QLabel.
 */
#include "ClickableLabel.h"

#include <QMouseEvent>

namespace LS {

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent) {}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace LS
