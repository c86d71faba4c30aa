/*
 * Sets up a pop-up calendar and turns three of its events into signals, each sent before QWidget's
 * handler runs.
 */
#include "CustomCalendarWidget.h"

#include <QDate>

namespace LS {

CustomCalendarWidget::CustomCalendarWidget(QWidget *parent) : QCalendarWidget(parent)
{
    setObjectName(QStringLiteral("CustomCalendarWidget"));
    setMinimumDate(QDate::currentDate());
    // Popup makes it a window of its own even with a parent, closed by a press outside it.
    setWindowFlags(Qt::Popup | Qt::NoDropShadowWindowHint);
}

void CustomCalendarWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit signal_mouseDoubleClickEvent();
    QWidget::mouseDoubleClickEvent(event);
}

void CustomCalendarWidget::focusInEvent(QFocusEvent *event)
{
    emit signal_focusInEvent();
    QWidget::focusInEvent(event);
}

void CustomCalendarWidget::focusOutEvent(QFocusEvent *event)
{
    emit signal_focusOutEvent();
    QWidget::focusOutEvent(event);
}

} // namespace LS
