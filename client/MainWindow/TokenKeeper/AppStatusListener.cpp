/*
 * Detects a resume from the gap between wall-clock readings taken on a repeating timer, which does
 * not fire during sleep. createListener returns this timer form; the native-filter form only
 * registers itself and lets messages through.
 */
#include "AppStatusListener.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

namespace LS {

AppStatusListener *AppStatusListener::createListener(QObject *parent)
{
    return new AppStatusListenerMac(parent);
}

AppStatusListener::AppStatusListener(QObject *parent) : QObject(parent) {}

AppStatusListenerMac::AppStatusListenerMac(QObject *parent)
    : AppStatusListener(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &AppStatusListenerMac::onTimeout);
    m_timer->start();
}

quint32 AppStatusListenerMac::currentTime() const
{
    return static_cast<quint32>(QDateTime::currentSecsSinceEpoch());
}

// The first tick only stores the time, as 0 means no reading yet. Readings of 1002 and then 1183
// differ by 181 and signal; 1002 and then 1001 wrap to 4294967295 and signal too.
void AppStatusListenerMac::onTimeout()
{
    const quint32 now = currentTime();
    // Unsigned on purpose: a clock set back wraps round to a large gap.
    if (m_lastTime != 0 && quint32(now - m_lastTime) >= kResumeGapSecs)
        emit systemResume();
    m_lastTime = now;
}

AppStatusListenerWin::AppStatusListenerWin(QObject *parent) : AppStatusListener(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

AppStatusListenerWin::~AppStatusListenerWin()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool AppStatusListenerWin::nativeEventFilter(const QByteArray &, void *, long *)
{
    return false;
}

} // namespace LS
