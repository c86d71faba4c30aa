#pragma once

// Switches a native window between taking mouse input and letting it through to the
// windows beneath. Stateless; made on the stack for each call.
class ScreenShareMac
{
public:
    // `view` is the window's native handle (QWidget::winId()).
    void SetWindowTransForMouse(void *view, bool ignore);
};
