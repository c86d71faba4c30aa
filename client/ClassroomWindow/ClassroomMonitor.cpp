#include "ClassroomMonitor.h"

#include "ClassroomWindow/ClassroomWindow.h"

namespace LS {

ClassroomMonitor::ClassroomMonitor(ClassroomWindow *window) : QObject(window), m_window(window) {}

void ClassroomMonitor::startMonitor()
{
    startClassOverMonitor();
}

void ClassroomMonitor::startClassOverMonitor() {}

void ClassroomMonitor::stopMonitor() {}

} // namespace LS
