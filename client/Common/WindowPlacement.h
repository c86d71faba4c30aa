#pragma once

class QWidget;

namespace LS {

// Centres a window on its parent's top-level window, kept inside the available
// area of that window's screen. Does nothing without a parent.
void centerOnParentWindow(QWidget *widget);

// Centres a window in the available area of the screen that holds the pointer.
void centerOnPointerScreen(QWidget *widget);

} // namespace LS
