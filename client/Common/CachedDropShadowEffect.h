#pragma once

#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QVector>

namespace LS {

// The shadow of a picture: its coverage blurred by `radius` and filled with `color`, the size of
// the picture (as Qt's own shadows make it). The picture's pixels are used up by the blur.
QImage blurredShadow(QImage &picture, qreal radius, const QColor &color);

// Qt's drop shadow, drawn the same, that blurs the shadow again only when the outline it
// falls from changes. The stock effect blurs it on every paint of its item, so a card that
// holds an animation or a ticking clock pays a full blur for each frame; here a frame that
// changes only what lies inside the card reuses the shadow made before.
class CachedDropShadowEffect : public QGraphicsDropShadowEffect
{
    Q_OBJECT
public:
    explicit CachedDropShadowEffect(QObject *parent = nullptr);

    // How many times the shadow was blurred: once per outline, not once per paint.
    int shadowsMade() const { return m_shadowsMade; }

protected:
    void draw(QPainter *painter) override;

private:
    // Whether the shadow made for the last outline serves this picture of the item.
    bool fits(const QImage &picture) const;
    void makeShadow(const QImage &picture);

    QImage m_shadow;
    // What the shadow was made from: the picture's coverage, size and scale, and the settings.
    QVector<uchar> m_coverage;
    QSize m_size;
    qreal m_ratio = 0;
    QColor m_color;
    QPointF m_offset;
    qreal m_radius = -1;
    int m_shadowsMade = 0;
};

} // namespace LS
