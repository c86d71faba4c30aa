#include "ClassroomWindow.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewArea.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/SuperSwineMan.h"

#include <QVBoxLayout>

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

QPoint ClassroomWindow::getCanvasViewPos() const
{
    return QPoint();
}

QSize ClassroomWindow::getTitleBarSize() const
{
    return QSize(-1, -1);
}

QVBoxLayout *ClassroomWindow::columnLayout()
{
    if (!m_column) {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
    }
    return m_column;
}

// Directly below the title bar, or at the top without one.
void ClassroomWindow::insertCameraView()
{
    QVBoxLayout *column = columnLayout();
    const int underTitleBar = getTitleBarSize().height() < 0 ? 0 : 1;
    column->insertWidget(qMin(underTitleBar, column->count()), m_cameraView);
}

void ClassroomWindow::createCameraView()
{
    if (m_cameraView)
        return;
    m_cameraView = new CameraView(this);
    insertCameraView();
    connect(m_cameraView, &CameraView::signal_peerViewForward, this,
            &ClassroomWindow::onPeerViewForward);
    connect(m_cameraView, &CameraView::signal_peerViewDirectMove, this,
            &ClassroomWindow::onPeerViewDirectMove);
    connect(m_cameraView, &CameraView::signal_userPraisedChanged, this,
            &ClassroomWindow::signal_userPraiseCountChanged);
}

CameraView *ClassroomWindow::TakeCameraView()
{
    CameraView *view = m_cameraView;
    if (!view)
        return nullptr;
    m_cameraView = nullptr;
    columnLayout()->removeWidget(view);
    view->setParent(nullptr);
    return view;
}

void ClassroomWindow::ReturnCameraView(CameraView *view)
{
    if (!view)
        return;
    m_cameraView = view;
    view->setParent(this);
    view->SetDirection(CameraView::Horizontal);
    view->AdjustSize();
    insertCameraView();
    view->show();
}

QSize ClassroomWindow::getCameraViewSize() const
{
    return m_cameraView ? m_cameraView->size() : QSize(-1, -1);
}

QVector<uint> ClassroomWindow::GetCurrOnStageUsers() const
{
    return m_cameraView ? m_cameraView->allPeerViewUID() : QVector<uint>();
}

void ClassroomWindow::onPeerViewForward(PeerView *view)
{
    // Without a canvas the seat stays in the window where it fell.
    Q_UNUSED(view)
}

void ClassroomWindow::onPeerViewDirectMove(PeerView *view, const QRect &geometry)
{
    Q_UNUSED(view)
    Q_UNUSED(geometry)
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

void ClassroomWindow::haveARelax()
{
    const QList<SuperSwineMan *> games = findChildren<SuperSwineMan *>();
    for (const SuperSwineMan *game : games) {
        // A game closed a moment ago waits for its deletion; it no longer counts.
        if (!game->isHidden())
            return;
    }
    auto *game = new SuperSwineMan(this);
    game->show();
}

} // namespace LS
