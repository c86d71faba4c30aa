/*
 * With automatic checking off, a click still emits clicked() but leaves the state alone.
 */
#include "CustomCheckableBtn.h"

namespace LS {

CustomCheckableBtn::CustomCheckableBtn(QWidget *parent) : QPushButton(parent)
{
    setCheckable(true);
}

void CustomCheckableBtn::nextCheckState()
{
    if (m_autoCheck)
        QPushButton::nextCheckState();
}

} // namespace LS
