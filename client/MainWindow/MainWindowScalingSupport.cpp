/*
 * Gives the main window's size as 1020 by 664 and answers the scaling queries for a factor of one,
 * so that a length of 200 comes back as 200 from realPixelTo and heightBoundedToMainWindow alike.
 */
#include "MainWindowScalingSupport.h"

namespace LS {

bool MainWindowScalingSupport::m_scalingEnabled = false;

QSize MainWindowScalingSupport::mainWindowSize()
{
    return QSize(1020, 664);
}

float MainWindowScalingSupport::scalingFactor()
{
    return 1.0f;
}

int MainWindowScalingSupport::realPixelTo(int value)
{
    return value;
}

int MainWindowScalingSupport::heightBoundedToMainWindow(int height)
{
    return height;
}

QSize MainWindowScalingSupport::realSizeToStanard(const QSize &size)
{
    return size;
}

bool MainWindowScalingSupport::checkScaledWindowSizeValidity()
{
    return false;
}

void MainWindowScalingSupport::setScalingEnabled(bool enabled)
{
    m_scalingEnabled = enabled;
}

} // namespace LS
