#include "ClassroomWindow.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Camera/PeerViewArea.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"

namespace LS {
namespace {

ClassroomWindow *g_currentClassroom = nullptr;

} // namespace

ClassroomWindow::ClassroomWindow(QWidget *parent) : MovableFramelessDlg(parent)
{
    g_currentClassroom = this;
    PeerViewArea::getInstance()->reset(getCanvasViewSize());
}

ClassroomWindow::~ClassroomWindow()
{
    // The board settings, id blocks and the registry of boards end with the class.
    BoardGlobalData::getInstance()->reset();
    BoardViewManager::getInstance()->reset();
    // The seats and teams of this class end with it.
    PeerViewManager::Destroy();
    PKGroupMember::get()->clear();
    if (g_currentClassroom == this)
        g_currentClassroom = nullptr;
}

QSize ClassroomWindow::getCanvasViewSize() const
{
    return QSize();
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
