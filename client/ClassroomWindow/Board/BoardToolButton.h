#pragma once

#include <QString>

#include <functional>

namespace LS {

// One button of an object's toolbar.
struct BoardToolButton
{
    // Names the button for the style sheet.
    QString objectName;
    QString toolTip;
    std::function<void()> handler;
};

} // namespace LS
