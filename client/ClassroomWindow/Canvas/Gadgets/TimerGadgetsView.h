#pragma once

#include "ClassroomWindow/Canvas/Gadgets/GadgetsView.h"

namespace LS {

class SoundEffect;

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

    // The default parent lets the QML engine know the type for its status names.
    explicit TimerGadgetsView(QWidget *parent = nullptr);

    void setCurrentTime(int seconds);
    int getCurrentTime() const;
    void startCountingDown();
    void setCurrentStatus(TimerStatus status);

    // The duration a new teacher's window shows.
    static void setDefaultTime(int seconds);

signals:
    void startButtonClicked();

private slots:
    void onIndicatorShown();
    void onIndicatorHidden();

private:
    void applyDefaultTime();

    bool m_fresh = true;
    SoundEffect *m_alarm = nullptr;

    static int m_defaultTime;
};

} // namespace LS
