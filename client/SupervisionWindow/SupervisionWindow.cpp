#include "SupervisionWindow.h"

#include "MainWindow/MainWindowScalingSupport.h"

namespace LS {
namespace {

SupervisionWindow *g_supervisionWindow = nullptr;

} // namespace

SupervisionWindow::SupervisionWindow(QWidget *parent) : ShadowDlg(parent)
{
    setObjectName(QStringLiteral("SupervisionWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(MainWindowScalingSupport::mainWindowSize());
    SetDisplayBtns(CloseBtn | MinimizeBtn);
}

SupervisionWindow::~SupervisionWindow()
{
    if (g_supervisionWindow == this)
        g_supervisionWindow = nullptr;
}

void SupervisionWindow::showSupervisionWindow()
{
    if (!g_supervisionWindow)
        g_supervisionWindow = new SupervisionWindow(nullptr);
    g_supervisionWindow->showNormal();
    g_supervisionWindow->activateWindow();
}

void SupervisionWindow::closeSupervisionWindow()
{
    SupervisionWindow *window = g_supervisionWindow;
    g_supervisionWindow = nullptr;
    if (window)
        window->close();
}

SupervisionWindow *SupervisionWindow::currentSupervisionWindow()
{
    return g_supervisionWindow;
}

bool SupervisionWindow::supervisionWindowExist()
{
    return g_supervisionWindow != nullptr;
}

} // namespace LS
