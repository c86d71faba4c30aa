/*
 * Declares a proxy style that overrides two QStyle hooks, so whatever it does not override keeps
 * the look and behaviour of the wrapped style.
 */
#pragma once

#include <QProxyStyle>

namespace LS {

// The application style: quick tooltips and no focus rectangles.
class CustomProxyStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Given no base style, QProxyStyle wraps the platform's default one.
    CustomProxyStyle();

    int styleHint(StyleHint hint,
                  const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element,
                       const QStyleOption *option,
                       QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace LS
