#pragma once

#include <QSize>

namespace LS {

// The main window's fixed geometry, which other windows consult to size
// themselves. Scaling is not applied: every conversion returns its input.
class MainWindowScalingSupport
{
public:
    static QSize mainWindowSize();
    static float scalingFactor();
    static int realPixelTo(int value);
    static int heightBoundedToMainWindow(int height);
    static QSize realSizeToStanard(const QSize &size);
    static bool checkScaledWindowSizeValidity();
    static void setScalingEnabled(bool enabled);

private:
    static bool m_scalingEnabled;
};

} // namespace LS
