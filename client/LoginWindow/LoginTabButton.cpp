/*
 * Makes a checkable tab button, named for styling by its type, that takes the larger or smaller of
 * two fixed sizes it declares.
 */
#include "LoginTabButton.h"

namespace LS {

// Before C++17 these members need a definition outside the class, because setFixedSize binds them
// to a reference.
constexpr QSize LoginTabButton::kNormalSize;
constexpr QSize LoginTabButton::kCheckedSize;

LoginTabButton::LoginTabButton(TabType type, QWidget *parent) : QPushButton(parent)
{
    setObjectName(type == VerifyTab ? QStringLiteral("LoginTabButton_verify")
                                    : QStringLiteral("LoginTabButton_simple"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kNormalSize);
    // clicked comes after the toggle, so isChecked() is the new state. setChecked() from code
    // emits no clicked and leaves the size as it is.
    connect(this, &QPushButton::clicked, this, [this] {
        if (isChecked())
            setFixedSize(kCheckedSize);
    });
}

} // namespace LS
