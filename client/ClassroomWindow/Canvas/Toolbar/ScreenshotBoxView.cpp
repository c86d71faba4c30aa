#include "ClassroomWindow/Canvas/Toolbar/ScreenshotBoxView.h"

namespace LS {

ScreenshotBoxView::ScreenshotBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/ScreenshotBoxView.qml"), anchor, parent)
{
    // The box closes before the screenshot starts, so it is not in the picture.
    for (const char *signature :
         {"screenshotShowWindowButtonClicked()", "screenshotHideWindowButtonClicked()"}) {
        connectRoot(signature, this, "hide()");
        forwardRoot(signature);
    }
}

} // namespace LS
