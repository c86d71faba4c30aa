#pragma once

#include "Common/LottieView.h"

namespace LS {

// An animation that starts at once and keeps its design size.
class SimpleLottieView : public LottieView
{
    Q_OBJECT

public:
    SimpleLottieView(const QString &source, QWidget *parent);
};

} // namespace LS
