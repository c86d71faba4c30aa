#pragma once

#include "ClassroomWindow/Canvas/Toolbar/BoxView.h"

namespace LS {

// Screenshot with the classroom window shown or hidden.
class ScreenshotBoxView : public BoxView
{
    Q_OBJECT

public:
    ScreenshotBoxView(QWidget *anchor, QWidget *parent);

signals:
    void screenshotShowWindowButtonClicked();
    void screenshotHideWindowButtonClicked();
};

} // namespace LS
