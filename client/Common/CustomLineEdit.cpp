/*
 * Extends QLineEdit with signals for focus changes and mouse releases, each emitted before the
 * base class handles the event, and with a switch that keeps input methods off.
 */
#include "CustomLineEdit.h"

namespace LS {

CustomLineEdit::CustomLineEdit(QWidget *parent) : CustomLineEdit(false, parent) {}

CustomLineEdit::CustomLineEdit(bool imeDisabled, QWidget *parent)
    : QLineEdit(parent), m_imeDisabled(imeDisabled)
{
    Init();
}

void CustomLineEdit::Init()
{
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

QVariant CustomLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Answering false to ImEnabled tells Qt that the field takes no input method; other queries
    // get the normal answer.
    if (m_imeDisabled && query == Qt::ImEnabled)
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void CustomLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    emit signal_mouseReleaseEvent();
    QLineEdit::mouseReleaseEvent(event);
}

void CustomLineEdit::focusInEvent(QFocusEvent *event)
{
    emit signal_focusInEvent();
    QLineEdit::focusInEvent(event);
}

void CustomLineEdit::focusOutEvent(QFocusEvent *event)
{
    emit signal_focusOutEvent();
    QLineEdit::focusOutEvent(event);
}

} // namespace LS
