/*
 * Turns Return and keypad Enter into enterKeyPress without passing them to the base class, which
 * handles all other keys.
 */
#include "LoginEdit.h"

#include <QKeyEvent>

namespace LS {

LoginEdit::LoginEdit(QWidget *parent) : CustomLineEdit(true, parent) {}

void LoginEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterKeyPress();
        // Keeps the key from travelling on to a parent dialog and pressing its default button.
        event->accept();
        return;
    }
    CustomLineEdit::keyPressEvent(event);
}

} // namespace LS
