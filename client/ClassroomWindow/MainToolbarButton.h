#pragma once

#include <QPushButton>

namespace LS {

// An item of the main toolbar. A faded button is half transparent and lets the
// mouse through to whatever lies beneath it.
class MainToolbarButton : public QPushButton
{
    Q_OBJECT

public:
    explicit MainToolbarButton(QWidget *parent = nullptr);

    void setFaded(bool faded);
    bool isFaded() const;
};

} // namespace LS
