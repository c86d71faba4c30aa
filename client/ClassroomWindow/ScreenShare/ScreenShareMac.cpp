#include "ScreenShareMac.h"

#include <QGuiApplication>
#include <QWindow>

void ScreenShareMac::SetWindowTransForMouse(void *view, bool ignore)
{
    const auto id = reinterpret_cast<WId>(view);
    const QWindowList windows = QGuiApplication::allWindows();
    for (QWindow *window : windows) {
        // Only a window that already has its native counterpart can carry the handle.
        if (window->handle() && window->winId() == id) {
            window->setFlag(Qt::WindowTransparentForInput, ignore);
            return;
        }
    }
}
