#pragma once

#include "Http/Gadget/ScoreRecords.h"

#include <QObject>

namespace LS {

class ClassroomWindow;

// Process-wide notices about the classroom window, for code that must follow
// classes opening and closing without knowing the window.
class ClassroomWindowNotifier : public QObject
{
    Q_OBJECT
public:
    static ClassroomWindowNotifier *getInstance();

    // Follows the window that `current` points at; the window's close clears `current`.
    void onClassroomWindowChanged(ClassroomWindow **current);

signals:
    void currentClassroomWindowChanged(const LS::ClassroomWindow *window);
    void classroomWindowClosed();
    void classroomCourseOver();
    // The classroom window has gone after a forced logout closed it.
    void closeForforceLogout();
    // The service has accepted the gift a student chose in class.
    void chooseGiftDidFinish(LS::AvailableGiftInfo info);

private:
    ClassroomWindowNotifier() = default;

    bool m_forcedClose = false;
};

} // namespace LS
