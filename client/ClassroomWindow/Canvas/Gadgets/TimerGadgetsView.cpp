/*
 * Drives the countdown scene and its alarm sound. The constructor connects the scene and defers
 * the default time to a later turn of the event loop; an owner's call that sets the time or status
 * before then clears m_fresh and so wins over the default. The scene keeps the current time, and
 * its indicator starts and stops the alarm by being shown and hidden.
 */
#include "TimerGadgetsView.h"

#include "Common/Media/SoundEffect.h"

#include <QTimer>
#include <QUrl>

namespace LS {
namespace {
const QString kMain = QStringLiteral("main");
const QString kBox = QStringLiteral("box");
const QString kIndicator = QStringLiteral("indicator");
constexpr qreal kAlarmVolume = 0.8;
} // namespace

int TimerGadgetsView::m_defaultTime = 0;

TimerGadgetsView::TimerGadgetsView(QWidget *parent)
    : GadgetsView(GadgetsTimer,
                  PositionTopLeft,
                  QStringLiteral("Gadgets/Timer/TimerGadgetView.qml"),
                  parent)
{
    connectScene(QStringLiteral("buttons"), "startButtonClicked()", "startButtonClicked()");
    connectScene(kIndicator, "shown()", "onIndicatorShown()");
    connectScene(kIndicator, "hidden()", "onIndicatorHidden()");
    // After the creator's own calls: a window given a time at once keeps that time.
    QTimer::singleShot(0, this, &TimerGadgetsView::applyDefaultTime);
}

void TimerGadgetsView::applyDefaultTime()
{
    if (!isOwner())
        return;
    if (m_fresh)
        setCurrentTime(m_defaultTime);
    // Set even when m_fresh is false: with a default of 300 and a creator that called
    // setCurrentTime(60) at once, the box keeps 60 while $clockTime becomes 300.
    setSceneProperty(kMain, "$clockTime", m_defaultTime);
}

void TimerGadgetsView::setCurrentTime(int seconds)
{
    if (isOwner())
        m_fresh = false;
    invokeScene(kBox, "setValue", seconds);
}

int TimerGadgetsView::getCurrentTime() const
{
    return sceneProperty(kBox, "currentTime").toInt();
}

void TimerGadgetsView::startCountingDown()
{
    invokeScene(kBox, "startCountingDown");
}

void TimerGadgetsView::setCurrentStatus(TimerStatus status)
{
    if (isOwner())
        m_fresh = false;
    invokeScene(kMain, "setClockStatus", int(status));
}

void TimerGadgetsView::setDefaultTime(int seconds)
{
    m_defaultTime = seconds;
}

void TimerGadgetsView::onIndicatorShown()
{
    // Made at the first alarm and then reused; as a child of this window it is deleted with it.
    if (!m_alarm) {
        m_alarm = new SoundEffect(this);
        m_alarm->setVolume(kAlarmVolume);
        m_alarm->setLoopCount(1);
        m_alarm->setSource(QUrl(QStringLiteral("qrc:/sound/Timer.wav")));
    }
    m_alarm->play();
}

void TimerGadgetsView::onIndicatorHidden()
{
    if (m_alarm)
        m_alarm->stop();
}

} // namespace LS
