/*
 * Draws a widget over a blurred, tinted and enlarged silhouette of itself. The setters announce
 * the new bounds, and draw gets a pixmap padded to them, from which it makes the shadow afresh on
 * each paint.
 */
#include "CustomAroundShadowEffect.h"

#include "CachedDropShadowEffect.h"

#include <QImage>
#include <QPainter>

namespace LS {

CustomAroundShadowEffect::CustomAroundShadowEffect(QObject *parent) : QGraphicsEffect(parent) {}

void CustomAroundShadowEffect::setDistance(double distance)
{
    m_distance = distance;
    updateBoundingRect();
}

void CustomAroundShadowEffect::setBlurRadius(double radius)
{
    m_blurRadius = radius;
    updateBoundingRect();
}

QRectF CustomAroundShadowEffect::boundingRectFor(const QRectF &rect) const
{
    // With the default radius 10 and distance 4, the bounds grow by 14 on each side.
    const qreal d = m_blurRadius + m_distance;
    return rect.united(rect.adjusted(-d, -d, d, d));
}

void CustomAroundShadowEffect::draw(QPainter *painter)
{
    if (m_blurRadius + m_distance <= 0) {
        drawSource(painter);
        return;
    }

    // Device coordinates: the pixmap is drawn below with the identity transform,
    // so a widget that does not sit at its window's origin keeps its shadow.
    QPoint offset;
    const QPixmap px =
        sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (px.isNull())
        return;

    const QTransform restoreTransform = painter->worldTransform();
    painter->setWorldTransform(QTransform());

    const QSize size(int(px.width() + 2 * m_distance), int(px.height() + 2 * m_distance));
    QImage spread(size, QImage::Format_ARGB32_Premultiplied);
    spread.fill(0);
    {
        QPainter p(&spread);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The enlarged copy stays centred on the original: at distance 4 a pixmap 100 wide is
        // scaled to 108 and drawn from -4 to 104, while m_sourceOffset is zero.
        const QPoint at = m_sourceOffset - QPoint(int(m_distance), int(m_distance));
        p.drawPixmap(at, px.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }

    painter->drawImage(offset, blurredShadow(spread, m_blurRadius, m_color));
    painter->drawPixmap(offset, px);
    painter->setWorldTransform(restoreTransform);
}

} // namespace LS
