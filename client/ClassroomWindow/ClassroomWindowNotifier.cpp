/*
 * Turns one classroom window's signals into notices from a single shared object, remembering a
 * forced logout until the close that follows decides which notice goes out.
 */
#include "ClassroomWindowNotifier.h"

#include "ClassroomWindow/ClassroomWindow.h"

namespace LS {

ClassroomWindowNotifier *ClassroomWindowNotifier::getInstance()
{
    static ClassroomWindowNotifier *instance = new ClassroomWindowNotifier;
    return instance;
}

// The lambda keeps `current` itself, so that pointer variable must still exist when the window
// closes.
void ClassroomWindowNotifier::onClassroomWindowChanged(ClassroomWindow **current)
{
    ClassroomWindow *window = current ? *current : nullptr;
    if (!window)
        return;
    // Direct calls inside the window's own emit: the pointer is clear when close() returns.
    connect(window, &ClassroomWindow::signal_close, this, [this, current, window] {
        // A newer window already stored in `current` is left alone.
        if (*current == window)
            *current = nullptr;
        if (m_forcedClose) {
            // Reset so the next window's ordinary close isn't reported as forced.
            m_forcedClose = false;
            emit closeForforceLogout();
        } else {
            emit classroomWindowClosed();
        }
    });
    connect(window, &ClassroomWindow::signal_forceLogout_close, this,
            [this] { m_forcedClose = true; });
    connect(window, &ClassroomWindow::signal_endClass, this,
            &ClassroomWindowNotifier::classroomCourseOver);
    if (window->GetClassMode() == ClassModeLive)
        emit currentClassroomWindowChanged(window);
}

} // namespace LS
