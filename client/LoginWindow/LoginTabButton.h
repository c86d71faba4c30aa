#pragma once

#include <QPushButton>

namespace LS {

// One of the two page tabs of the login window; the checked tab is the wider one.
class LoginTabButton : public QPushButton
{
    Q_OBJECT
public:
    enum TabType {
        VerifyTab = 0,
        SimpleTab = 1,
    };

    explicit LoginTabButton(TabType type, QWidget *parent = nullptr);

    static constexpr QSize kNormalSize{56, 24};
    static constexpr QSize kCheckedSize{96, 24};
};

} // namespace LS
