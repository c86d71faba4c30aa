#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QPoint>

namespace LS {

// A blurred, coloured shadow drawn all around the widget it is set on. The blur
// radius and distance are properties so that windows can animate them.
class CustomAroundShadowEffect : public QGraphicsEffect
{
    Q_OBJECT
    Q_PROPERTY(double _blurRadius READ blurRadius WRITE setBlurRadius)
    Q_PROPERTY(double _distance READ distance WRITE setDistance)
public:
    explicit CustomAroundShadowEffect(QObject *parent = nullptr);

    QRectF boundingRectFor(const QRectF &rect) const override;

    double distance() const { return m_distance; }
    void setDistance(double distance);
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double radius);
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

protected:
    void draw(QPainter *painter) override;

private:
    double m_distance = 4.0;
    double m_blurRadius = 10.0;
    QColor m_color = QColor(0, 0, 0, 80);
    QPoint m_sourceOffset;
};

} // namespace LS
