/*
 * Answers the two tooltip delay hints and one drawing request itself, and passes the rest on to
 * the style that QProxyStyle wraps.
 */
#include "CustomProxyStyle.h"

namespace LS {

namespace {
constexpr int kToolTipDelayMs = 50;
}

CustomProxyStyle::CustomProxyStyle() : QProxyStyle(nullptr) {}

int CustomProxyStyle::styleHint(StyleHint hint,
                                const QStyleOption *option,
                                const QWidget *widget,
                                QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay || hint == SH_ToolTip_FallAsleepDelay)
        return kToolTipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void CustomProxyStyle::drawPrimitive(PrimitiveElement element,
                                     const QStyleOption *option,
                                     QPainter *painter,
                                     const QWidget *widget) const
{
    // Returning without a call to the base draws nothing, so a focused widget gets no frame from
    // this element.
    if (element == PE_FrameFocusRect)
        return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

} // namespace LS
