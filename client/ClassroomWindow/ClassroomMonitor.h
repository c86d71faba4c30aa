#pragma once

#include <QObject>

namespace LS {

class ClassroomWindow;

// Watches the scheduled end of the class for the classroom window it belongs to.
class ClassroomMonitor : public QObject
{
    Q_OBJECT
public:
    explicit ClassroomMonitor(ClassroomWindow *window);

    void startMonitor();
    void startClassOverMonitor();
    void stopMonitor();

signals:
    void showClassOverNotification(int remainingSecs);

private:
    ClassroomWindow *m_window = nullptr;
};

} // namespace LS
