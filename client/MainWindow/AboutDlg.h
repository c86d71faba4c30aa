#pragma once

#include "Common/MaskLayerDlg.h"

namespace LS {

class ClickableLabel;

// The product's name, version and rights notice over the main window. Its logo
// shakes twice when clicked and then drops out; three presses of the space bar
// open the credits window.
class AboutDlg : public MaskLayerDlg
{
    Q_OBJECT
public:
    explicit AboutDlg(QWidget *parent = nullptr);

    ClickableLabel *logo() const { return m_logo; }
    int spacePresses() const { return m_spacePresses; }
    static int logoClicksLeft() { return s_logoClicksLeft; }

public slots:
    void onIconClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    ClickableLabel *m_logo = nullptr;
    int m_spacePresses = 0;
    static int s_logoClicksLeft;
};

} // namespace LS
