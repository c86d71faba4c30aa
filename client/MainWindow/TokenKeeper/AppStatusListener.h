#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QTimer;

namespace LS {

// Tells when the machine seems to have come back from sleep.
class AppStatusListener : public QObject
{
    Q_OBJECT
public:
    static AppStatusListener *createListener(QObject *parent);

signals:
    void systemResume();

protected:
    explicit AppStatusListener(QObject *parent);
};

// Watches the wall clock every two seconds: a jump forward of 181 s or more, or any
// step back, means the machine was asleep (or its clock was set).
class AppStatusListenerMac : public AppStatusListener
{
    Q_OBJECT
public:
    explicit AppStatusListenerMac(QObject *parent);

    static constexpr int kTickMs = 2000;
    static constexpr quint32 kResumeGapSecs = 181;

protected:
    virtual quint32 currentTime() const;

private slots:
    void onTimeout();

private:
    QTimer *m_timer;
    quint32 m_lastTime = 0;
};

// The native-message form of the listener; it filters nothing.
class AppStatusListenerWin : public AppStatusListener, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit AppStatusListenerWin(QObject *parent);
    ~AppStatusListenerWin() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;
};

} // namespace LS
