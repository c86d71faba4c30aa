#pragma once

// Scale factors of the screenshot tool's sizes against a 1920 x 1080 desktop, measured
// once on first use.
class OECommonHelper
{
public:
    static const float &getWindowWidthMultiplyingPower();
    static const float &getWindowHeightMultiplyingPower();

private:
    static void upWindowSizeMultiplyingPower();

    static float widthMultiplyingPower_;
    static float heightMultiplyingPower_;
};
