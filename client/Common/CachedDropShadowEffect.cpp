/*
 * Paints an item over a drop shadow that is kept between paints. Each draw fetches the item's
 * picture in device pixels and compares its alpha and the effect's settings with those the kept
 * shadow was made from; a new one is blurred only when they differ. Changes of colour inside the
 * item do not count, since the shadow is made from alpha alone.
 */
#include "CachedDropShadowEffect.h"

#include <QPainter>
#include <QPixmap>

// The function belongs to Qt's namespace; declared inside LS it would name a different one and
// fail to link.
QT_BEGIN_NAMESPACE
// Qt's own image blur, exported by the widgets library; the stock drop shadow uses it too.
extern Q_WIDGETS_EXPORT void qt_blurImage(
    QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace LS {
namespace {

// The item's picture as premultiplied pixels, shared with the pixmap where it already is one.
QImage pixelsOf(const QPixmap &pixmap)
{
    QImage image = pixmap.toImage();
    // The alpha loops below read each row as 32-bit QRgb, so other layouts must be converted
    // first.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace

QImage blurredShadow(QImage &picture, qreal radius, const QColor &color)
{
    QImage shadow(picture.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(picture.devicePixelRatioF());
    shadow.fill(0);
    QPainter painter(&shadow);
    qt_blurImage(&painter, picture, radius, false, true);
    painter.end();

    painter.begin(&shadow);
    // SourceIn keeps the blurred alpha and replaces the colour: a pixel of alpha 128 filled with
    // opaque black becomes black at alpha 128.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(shadow.rect(), color);
    painter.end();
    return shadow;
}

CachedDropShadowEffect::CachedDropShadowEffect(QObject *parent)
    : QGraphicsDropShadowEffect(parent)
{
}

bool CachedDropShadowEffect::fits(const QImage &picture) const
{
    // The cheap tests come first, and the size test also guards the loop below: m_coverage holds
    // exactly one byte for each pixel of m_size.
    if (m_shadow.isNull() || picture.size() != m_size ||
        !qFuzzyCompare(picture.devicePixelRatioF(), m_ratio) || color() != m_color ||
        offset() != m_offset || blurRadius() != m_radius)
        return false;
    const uchar *stored = m_coverage.constData();
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (uchar(qAlpha(line[x])) != *stored++)
                return false;
        }
    }
    return true;
}

void CachedDropShadowEffect::makeShadow(const QImage &picture)
{
    m_size = picture.size();
    m_ratio = picture.devicePixelRatioF();
    m_color = color();
    m_offset = offset();
    m_radius = blurRadius();
    // Rows are stored without padding, in the order fits() reads them: a 200 by 100 picture takes
    // 20000 bytes.
    m_coverage.resize(m_size.width() * m_size.height());
    uchar *stored = m_coverage.data();
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            *stored++ = uchar(qAlpha(line[x]));
    }

    // The item's picture moved by the offset, then its shadow: the steps of Qt's own drop shadow.
    QImage moved(m_size, QImage::Format_ARGB32_Premultiplied);
    moved.setDevicePixelRatio(m_ratio);
    moved.fill(0);
    QPainter painter(&moved);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(m_offset, picture);
    painter.end();

    m_shadow = blurredShadow(moved, m_radius, m_color);
    ++m_shadowsMade;
}

void CachedDropShadowEffect::draw(QPainter *painter)
{
    if (blurRadius() <= 0 && offset().isNull()) {
        drawSource(painter);
        return;
    }
    // Device coordinates, as the stock effect does, so the picture is not scaled again.
    QPoint at;
    // The padding leaves room for offset and blur, so a shadow of the pixmap's own size can hold
    // both.
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &at, PadToEffectiveBoundingRect);
    if (pixmap.isNull())
        return;
    const QImage picture = pixelsOf(pixmap);
    if (!fits(picture))
        makeShadow(picture);

    const QTransform restore = painter->worldTransform();
    painter->setWorldTransform(QTransform());
    painter->drawImage(at, m_shadow);
    painter->drawPixmap(at, pixmap);
    painter->setWorldTransform(restore);
}

} // namespace LS
