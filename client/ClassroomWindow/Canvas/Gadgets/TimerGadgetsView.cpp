#include "TimerGadgetsView.h"

namespace LS {

TimerGadgetsView::TimerGadgetsView(QWidget *parent)
    : GadgetsView(QStringLiteral("Gadgets/Timer/TimerGadgetView.qml"), parent)
{
}

} // namespace LS
