#pragma once

#include <QObject>
#include <QPointer>

class QTimer;

namespace LS {

class ClassroomWindow;

// Watches the scheduled end of the teacher's class for the classroom window it belongs
// to: 1200 seconds before the end it asks the window to show the countdown.
class ClassroomMonitor : public QObject
{
    Q_OBJECT
public:
    explicit ClassroomMonitor(ClassroomWindow *window);

    // Only the teacher's monitor watches.
    void startMonitor();
    void startClassOverMonitor();
    void stopMonitor();
    bool isArmed() const;

signals:
    void showClassOverNotification(int remainingSecs);

private:
    QPointer<ClassroomWindow> m_window;
    QTimer *m_timer = nullptr;
    bool m_rearm = false;
};

} // namespace LS
