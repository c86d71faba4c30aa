/*
 * Draws one meter bar as a filled rectangle with 3-pixel corners, restoring the painter afterwards
 * so the caller's pen, brush and hints survive.
 */
#include "CustomRoundedProgressBar.h"

#include <QPainter>

namespace LS {

void CustomRoundedProgressBar::DrawBar(QPainter &painter, const QRect &rect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QBrush(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QBrush(color, Qt::SolidPattern));
    painter.drawRoundedRect(rect, 3.0, 3.0, Qt::AbsoluteSize);
    painter.restore();
}

} // namespace LS
