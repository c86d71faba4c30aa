/*
 * Clips the dialog to a rounded rectangle by painting that shape into a one-bit mask of the
 * dialog's current size, where white pixels are cut away and painted ones stay. A mask does not
 * stretch with the window, so it is rebuilt on resize and when the radius changes.
 */
#include "RoundCornerDlg.h"

#include <QBitmap>
#include <QPainter>
#include <QPainterPath>

namespace LS {

RoundCornerDlg::RoundCornerDlg(QWidget *parent) : MovableFramelessDlg(parent) {}

void RoundCornerDlg::SetRadius(int radius)
{
    m_radius = radius;
    RoundCorner();
}

void RoundCornerDlg::RoundCorner()
{
    QBitmap bitmap(size());
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(bitmap.rect()), m_radius, m_radius);
    painter.setBrush(QBrush(Qt::red));
    painter.drawPath(path);
    painter.end();
    setMask(bitmap);
}

void RoundCornerDlg::setFixedSize(int w, int h)
{
    RoundCorner();
    MovableFramelessDlg::setFixedSize(w, h);
}

void RoundCornerDlg::setFixedSize(const QSize &size)
{
    RoundCorner();
    MovableFramelessDlg::setFixedSize(size);
}

void RoundCornerDlg::resizeEvent(QResizeEvent *event)
{
    RoundCorner();
    MovableFramelessDlg::resizeEvent(event);
}

} // namespace LS
