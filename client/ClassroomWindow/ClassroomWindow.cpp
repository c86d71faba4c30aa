#include "ClassroomWindow.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardViewManager.h"

namespace LS {
namespace {

ClassroomWindow *g_currentClassroom = nullptr;

} // namespace

ClassroomWindow::ClassroomWindow(QWidget *parent) : MovableFramelessDlg(parent)
{
    g_currentClassroom = this;
}

ClassroomWindow::~ClassroomWindow()
{
    // The board settings, id blocks and the registry of boards end with the class.
    BoardGlobalData::getInstance()->reset();
    BoardViewManager::getInstance()->reset();
    if (g_currentClassroom == this)
        g_currentClassroom = nullptr;
}

bool ClassroomWindow::IsInRoom()
{
    return g_currentClassroom != nullptr;
}

ClassroomWindow *ClassroomWindow::GetCurrentClassroom()
{
    return g_currentClassroom;
}

void ClassroomWindow::slotForceLogout()
{
    raise();
    activateWindow();
    close();
}

} // namespace LS
