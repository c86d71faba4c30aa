/*
 * Paints a progress bar as a dark strip with a blue part growing from the left.
 */
#include "MyProgress.h"

#include <QPainter>

#include <cmath>

namespace LS {

MyProgress::MyProgress(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

void MyProgress::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#152535")));
    if (maximum() == 0)
        return;
    // A width of 520 at 25 of 100 fills 130 pixels; a negative value fills none.
    const int filled = int(std::round(double(width()) * value() / maximum()));
    if (filled > 0)
        painter.fillRect(QRect(0, 0, filled, height()), QColor(QStringLiteral("#1AA5FF")));
}

} // namespace LS
