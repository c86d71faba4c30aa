#pragma once

#include "MainWindow/NavType.h"

#include <QPushButton>

namespace LS {

// One button of the navigation bar, which reports itself when clicked.
class NavNamedButton : public QPushButton
{
    Q_OBJECT
public:
    explicit NavNamedButton(NavType type, QWidget *parent = nullptr);

    NavType navType() const { return m_type; }

signals:
    void clicked(LS::NavNamedButton *self);

private:
    NavType m_type;
};

} // namespace LS
