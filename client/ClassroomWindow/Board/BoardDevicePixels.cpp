/*
 * Splits a painter's device transform into a key and a whole-pixel shift, so that images drawn
 * under the key can be copied to the same device pixels later. The constructor makes the split,
 * and drawImage puts it back against the device's own scale.
 */
#include "BoardDevicePixels.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace LS {
namespace {

// The tolerance is relative for large values and a plain 1e-9 below 1.
bool fuzzyEqual(qreal a, qreal b)
{
    return std::abs(a - b) <= 1e-9 * qMax(qreal(1), qMax(std::abs(a), std::abs(b)));
}

} // namespace

BoardDevicePixels::BoardDevicePixels(QPainter *painter)
{
    if (!painter || !split(painter->deviceTransform(), m_key, m_shift))
        return;
    painter->save();
    painter->resetTransform();
    m_base = painter->deviceTransform();
    painter->restore();
    m_usable = m_base.type() <= QTransform::TxScale && m_base.m11() > 0 &&
               fuzzyEqual(m_base.m11(), m_base.m22());
}

void BoardDevicePixels::drawImage(QPainter *painter, const QImage &image, const QPoint &at) const
{
    painter->save();
    painter->resetTransform();
    const qreal ratio = m_base.m11();
    // With ratio 2, shift 7, `at` 3 and no base move this gives 5, which the device scales back to
    // pixel 10.
    const QPointF topLeft((m_shift.x() + at.x() - m_base.dx()) / ratio,
                          (m_shift.y() + at.y() - m_base.dy()) / ratio);
    if (ratio == 1)
        painter->drawImage(topLeft, image);
    else
        painter->drawImage(QRectF(topLeft, QSizeF(image.size()) / ratio), image);
    painter->restore();
}

bool BoardDevicePixels::sameKey(const QTransform &a, const QTransform &b)
{
    return fuzzyEqual(a.m11(), b.m11()) && fuzzyEqual(a.m22(), b.m22()) &&
           std::abs(a.dx() - b.dx()) < 1e-6 && std::abs(a.dy() - b.dy()) < 1e-6;
}

bool BoardDevicePixels::split(const QTransform &device, QTransform &key, QPointF &shift)
{
    if (device.type() > QTransform::TxScale)
        return false;
    // Floor keeps the fraction in [0, 1) for negative moves too: -2.25 gives shift -3 and key
    // 0.75.
    shift = QPointF(std::floor(device.dx()), std::floor(device.dy()));
    key = QTransform(device.m11(), 0, 0, device.m22(), device.dx() - shift.x(),
                     device.dy() - shift.y());
    return true;
}

} // namespace LS
