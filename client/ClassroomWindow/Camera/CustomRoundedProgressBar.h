#pragma once

#include "Common/CustomProgressBar.h"

namespace LS {

// A level meter whose segments are small rounded bars.
class CustomRoundedProgressBar : public CustomProgressBar
{
    Q_OBJECT

public:
    using CustomProgressBar::CustomProgressBar;

protected:
    void DrawBar(QPainter &painter, const QRect &rect, const QColor &color) override;
};

} // namespace LS
