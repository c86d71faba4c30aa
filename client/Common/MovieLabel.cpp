/*
 * Starts the label's movie on show, unless auto start is off, and stops it on hide; without a
 * movie both do nothing.
 */
#include "MovieLabel.h"

#include <QMovie>

namespace LS {

MovieLabel::MovieLabel(QWidget *parent) : QLabel(parent) {}

void MovieLabel::startMovie()
{
    if (QMovie *m = movie())
        m->start();
}

void MovieLabel::showEvent(QShowEvent *event)
{
    if (m_autoStart)
        startMovie();
    QWidget::showEvent(event);
}

void MovieLabel::hideEvent(QHideEvent *event)
{
    if (QMovie *m = movie())
        m->stop();
    QWidget::hideEvent(event);
}

} // namespace LS
