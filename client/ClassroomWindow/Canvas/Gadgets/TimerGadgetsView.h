#pragma once

#include "ClassroomWindow/Canvas/Gadgets/GadgetsView.h"

namespace LS {

// The count-down timer tool. Its scene names the states as TimerGadget.Default,
// TimerGadget.Running and TimerGadget.Finished.
class TimerGadgetsView : public GadgetsView
{
    Q_OBJECT
public:
    enum TimerStatus {
        Default = 0,
        Running = 1,
        Finished = 2,
    };
    Q_ENUM(TimerStatus)

    explicit TimerGadgetsView(QWidget *parent = nullptr);
};

} // namespace LS
