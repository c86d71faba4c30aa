/*
 * Minimising needs no work here, so the window is ignored.
 */
#include "MacFramelessDlg.h"

namespace LS {

void MacFramelessDlg::minimizeWindow(QWindow *)
{
}

} // namespace LS
