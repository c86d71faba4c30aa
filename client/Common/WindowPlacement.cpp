/*
 * Moves a window to the centre of its parent's window or of the screen under the pointer. Both
 * functions use the size the widget has when they are called, so it should be resized beforehand.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QScreen>
#include <QWidget>

namespace LS {
namespace {

// Where a window of the given size goes when centred on a rectangle, kept inside the area.
QPoint centredWithin(const QRect &target, const QSize &size, const QRect &area)
{
    // A 400 wide window on a target at x 100 and 800 wide goes to 100 + (800 - 400) / 2 = 300. A
    // window wider than its target starts left of it.
    int x = target.x() + (target.width() - size.width()) / 2;
    int y = target.y() + (target.height() - size.height()) / 2;
    x = qMax(x, area.left());
    if (x + size.width() > area.right())
        x = area.right() - size.width();
    y = qMax(y, area.top());
    if (y + size.height() > area.bottom())
        y = area.bottom() - size.height();
    return QPoint(x, y);
}

} // namespace

void centerOnParentWindow(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    QWidget *top = parent ? parent->window() : nullptr;
    // Without a parent there is nothing to centre on, and the widget stays where it is.
    if (!top)
        return;

    widget->move(centredWithin(QRect(top->pos(), top->size()), widget->size(),
                               QApplication::desktop()->availableGeometry(top)));
}

void centerOnPointerScreen(QWidget *widget)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    // No screen is found when the pointer lies outside them all.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The available area is both the target and the limit.
    widget->move(centredWithin(area, widget->size(), area));
}

} // namespace LS
