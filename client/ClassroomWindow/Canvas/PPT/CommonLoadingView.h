#pragma once

#include "Common/LottieView.h"

class QTimer;

namespace LS {

// The 50 x 50 loading mark that windows and pages show centred over themselves.
class CommonLoadingView : public LottieView
{
    Q_OBJECT
public:
    explicit CommonLoadingView(QWidget *parent = nullptr);

    using LottieView::hide;
    // Hides the view after delay milliseconds; a hidden view stays as it is.
    void hide(int delay);

private:
    QTimer *m_hideTimer = nullptr;
};

} // namespace LS
