/*
 * Makes a checkable button that passes itself along when clicked, so one slot can serve several
 * buttons.
 */
#include "NavNamedButton.h"

namespace LS {

NavNamedButton::NavNamedButton(NavType type, QWidget *parent) : QPushButton(parent), m_type(type)
{
    setCheckable(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { emit clicked(this); });
}

} // namespace LS
