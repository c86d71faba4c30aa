#pragma once

#include "Common/ShadowDlg.h"

namespace LS {

// The window in which monitoring staff look into running classes; at most one
// exists. For now its frame alone; the class pages and live tiles come with it.
class SupervisionWindow : public ShadowDlg
{
public:
    explicit SupervisionWindow(QWidget *parent = nullptr);
    ~SupervisionWindow() override;

    static void showSupervisionWindow();
    static void closeSupervisionWindow();
    static SupervisionWindow *currentSupervisionWindow();
    static bool supervisionWindowExist();
};

} // namespace LS
