#pragma once

class QWindow;

namespace LS {

class MacFramelessDlg
{
public:
    // Makes a frameless window minimisable by the window system. Linux window
    // managers minimise frameless windows as they are, so there is nothing to add.
    static void minimizeWindow(QWindow *window);
};

} // namespace LS
