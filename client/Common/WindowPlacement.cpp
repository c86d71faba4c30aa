#include "WindowPlacement.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QWidget>

namespace LS {

void centerOnParentWindow(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    QWidget *top = parent ? parent->window() : nullptr;
    if (!top)
        return;

    const int width = widget->width();
    const int height = widget->height();
    int x = top->x() + (top->width() - width) / 2;
    int y = top->y() + (top->height() - height) / 2;
    const QRect avail = QApplication::desktop()->availableGeometry(top);
    x = qMax(x, avail.left());
    if (x + width > avail.right())
        x = avail.right() - width;
    y = qMax(y, avail.top());
    if (y + height > avail.bottom())
        y = avail.bottom() - height;
    widget->move(x, y);
}

} // namespace LS
