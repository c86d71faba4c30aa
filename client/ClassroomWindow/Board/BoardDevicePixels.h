#pragma once

#include <QPoint>
#include <QPointF>
#include <QTransform>

QT_BEGIN_NAMESPACE
class QImage;
class QPainter;
QT_END_NAMESPACE

namespace LS {

// Where a painter's device pixels lie under what it draws: its device transform split into
// a key (the scale and the fraction of a pixel it moves by) and a move by whole pixels. Ink
// drawn once into a picture under the key lands on the same device pixels whatever whole
// pixels the view is scrolled by, so the picture can be copied instead of drawn again.
class BoardDevicePixels
{
public:
    explicit BoardDevicePixels(QPainter *painter);

    // Only a transform that scales and moves, on a device whose pixels are square, can be
    // drawn through from pictures.
    bool isUsable() const { return m_usable; }
    const QTransform &key() const { return m_key; }

    // Draws `image`, whose top-left pixel lies at `at` under the key, onto the device pixels
    // it was drawn for.
    void drawImage(QPainter *painter, const QImage &image, const QPoint &at) const;

    // Whether two keys place ink on the same pixels.
    static bool sameKey(const QTransform &a, const QTransform &b);
    // A device transform split into its key and its move by whole pixels; false for one that
    // rotates or shears.
    static bool split(const QTransform &device, QTransform &key, QPointF &shift);

private:
    QTransform m_key;
    QPointF m_shift;
    // The painter's own transform to its device (the device's pixel ratio), which stays
    // when the painter's transform is reset.
    QTransform m_base;
    bool m_usable = false;
};

} // namespace LS
