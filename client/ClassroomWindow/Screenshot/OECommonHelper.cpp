/*
 * Scales the screenshot tool's widgets to the desktop: whichever getter is called first measures
 * both factors, and zero marks them as not yet measured. A 2560 x 1440 desktop gives about 1.33
 * for each.
 */
#include "OECommonHelper.h"

#include <QApplication>
#include <QDesktopWidget>

float OECommonHelper::widthMultiplyingPower_ = 0;
float OECommonHelper::heightMultiplyingPower_ = 0;

const float &OECommonHelper::getWindowWidthMultiplyingPower()
{
    if (widthMultiplyingPower_ == 0)
        upWindowSizeMultiplyingPower();
    return widthMultiplyingPower_;
}

const float &OECommonHelper::getWindowHeightMultiplyingPower()
{
    if (heightMultiplyingPower_ == 0)
        upWindowSizeMultiplyingPower();
    return heightMultiplyingPower_;
}

void OECommonHelper::upWindowSizeMultiplyingPower()
{
    const QRect desktop = QApplication::desktop()->geometry();
    widthMultiplyingPower_ = float(desktop.width()) / 1920.0f;
    heightMultiplyingPower_ = float(desktop.height()) / 1080.0f;
}
