#include "CustomChatBtn.h"

namespace LS {

CustomChatBtn::CustomChatBtn(QWidget *parent) : QFrame(parent)
{
    setFixedSize(55, 55);
}

void CustomChatBtn::increaseCount() {}

void CustomChatBtn::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    emit signal_clicked();
}

} // namespace LS
