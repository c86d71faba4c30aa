// Screen sharing: this client's share through the selection window, and another
// participant's shared screen in a view over the courseware, fed on the library's video
// thread under the share lock.

#include "CanvasView.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/MainBottombarView.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/ScreenShare/ScreenShareSelectWnd.h"
#include "ClassroomWindow/ScreenShare/ScreenShareView.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/ToastWidget.h"
#include "Http/Statistic/Statistic.h"
#include "IZoneFrame.h"
#include "UserConfig.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QWindow>

namespace LS {

namespace {

constexpr int kToastMs = 3000;
constexpr uint8_t kScreenStream = 1;
constexpr quint32 kStatisticShareStart = 10023;
constexpr quint32 kStatisticShareStop = 10024;
constexpr int kStripMarginBelow = 150;

void postShareStatistic(quint32 eventId)
{
    Statistic::EventData event;
    event.EventID = eventId;
    const UserConfig *config = UserConfig::Get();
    event.UID = config ? config->GetUid() : 0;
    Statistic::GetInstance()->PostEvent(event);
}

// One side of the capture: its length rounded up to a multiple of 4 (down where the screen
// leaves no room), its start moved back so that it ends on the screen.
void fitSide(int &start, int &length, int screen)
{
    length = (length + 3) / 4 * 4;
    if (screen <= 0)
        return;
    if (length > screen)
        length = screen / 4 * 4;
    start = qBound(0, start, screen - length);
}

// The screen the selection window covers; an empty size when nothing tells.
QSize selectedScreenSize(const QWidget *selection)
{
    const QWindow *window = selection ? selection->windowHandle() : nullptr;
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

} // namespace

// Sharing side.

void CanvasView::StartScreenShare()
{
    if (m_screenShareView && m_screenShareView->isVisible()) {
        ToastWidget::Display(this, text("IDS_SCREEN_SHARING"), kToastMs);
        return;
    }
    if (m_fullScreen) {
        ToastWidget::Display(this, text("IDS_FULL_SCREEN_MODE_SCREEN_SHARE_TIP"), kToastMs);
        return;
    }
    if (!m_zoneFrame)
        return;
    m_shareStartRefused = false;
    const int res = m_zoneFrame->start_video_record(kScreenStream);
    if (res != 0) {
        qWarning() << "start_video_record(1) refused:" << res;
        m_shareStartRefused = true;
        refuseScreenShare();
        return;
    }
    postShareStatistic(kStatisticShareStart);
}

void CanvasView::OnVchStartRecord(uchar pic_id, int res)
{
    if (pic_id != kScreenStream)
        return;
    if (res != 0) {
        qWarning() << "on_vch_start_record(1) refused:" << res;
        if (!m_shareStartRefused)
            refuseScreenShare();
        m_shareStartRefused = false;
        return;
    }
    // A second start (a double click before the first answer) shares through the same
    // window.
    if (m_screenShareSelectWnd) {
        m_screenShareSelectWnd->raise();
        return;
    }
    auto *selection = new ScreenShareSelectWnd(nullptr);
    m_screenShareSelectWnd = selection;
    connect(selection, &ScreenShareSelectWnd::signal_startShare, this,
            [this](ScreenShareSelectWnd::ShareRect rect) {
                onScreenShareStart(rect.x, rect.y, rect.width, rect.height);
            });
    connect(selection, &ScreenShareSelectWnd::signal_stopShare, this, [this] {
        if (m_zoneFrame)
            m_zoneFrame->stop_screen_capture();
    });
    connect(selection, &ScreenShareSelectWnd::signal_closed, this,
            &CanvasView::onScreenShareClosed);
    window()->hide();
    selection->show();
}

QRect CanvasView::captureRect(const QRect &selection, const QSize &screen)
{
    int x = selection.x();
    int y = selection.y();
    int width = selection.width();
    int height = selection.height();
    fitSide(x, width, screen.width());
    fitSide(y, height, screen.height());
    return QRect(x, y, width, height);
}

void CanvasView::onScreenShareStart(int x, int y, int width, int height)
{
    const QRect capture =
        captureRect(QRect(x, y, width, height), selectedScreenSize(m_screenShareSelectWnd));
    const int32_t rect[4] = {capture.x(), capture.y(), capture.width(), capture.height()};
    qInfo() << "capture rect: x: " << rect[0] << " y:" << rect[1] << " width: " << rect[2]
            << " height: " << rect[3];
    const int res = m_zoneFrame ? m_zoneFrame->start_screen_capture(rect) : -1;
    if (res != 0) {
        qWarning() << "start_screen_capture refused:" << res;
        refuseScreenShare();
        return;
    }
    MoveChatViewToScreenShare();
    MoveUserListViewToScreenShare();
    MoveCameraViewToScreenShare();
}

void CanvasView::refuseScreenShare()
{
    // Closing the selection window gives the lent widgets back and stops the channel.
    if (m_screenShareSelectWnd)
        m_screenShareSelectWnd->close();
    window()->show();
    ToastWidget::Display(this, text("IDS_VIDEO_ERROR"), kToastMs);
}

void CanvasView::onScreenShareClosed()
{
    StopScreenShare();
    MoveChatViewBack();
    MoveUserListViewBack();
    MoveCameraViewBack();
    window()->show();
    m_screenShareSelectWnd = nullptr;
}

void CanvasView::StopScreenShare()
{
    if (m_zoneFrame)
        m_zoneFrame->stop_video_record(kScreenStream);
    postShareStatistic(kStatisticShareStop);
}

void CanvasView::MoveChatViewToScreenShare()
{
    if (!m_chatView || !m_screenShareSelectWnd)
        return;
    m_chatView->setParent(nullptr);
    m_screenShareSelectWnd->SetChatView(m_chatView);
    m_chatView->hide();
}

void CanvasView::MoveChatViewBack()
{
    if (!m_chatView)
        return;
    m_chatView->setParent(window());
    m_chatView->hide();
    if (m_bottombar)
        m_bottombar->clearChatCount();
    placeChatView();
}

void CanvasView::MoveUserListViewToScreenShare()
{
    if (!m_screenShareSelectWnd)
        return;
    m_screenShareSelectWnd->SetUserListview(m_userListView);
    m_userListView->hide();
}

void CanvasView::MoveUserListViewBack()
{
    if (m_screenShareSelectWnd)
        m_screenShareSelectWnd->SetUserListview(nullptr);
    m_userListView->hide();
}

void CanvasView::MoveCameraViewToScreenShare()
{
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!m_screenShareSelectWnd || !classroom)
        return;
    CameraView *strip = classroom->TakeCameraView();
    if (!strip)
        return;
    strip->setParent(m_screenShareSelectWnd);
    strip->SetDirection(CameraView::Vertical);
    strip->SetVerticalMaxHeight(m_screenShareSelectWnd->height() - kStripMarginBelow);
    strip->AdjustSize();
    m_screenShareSelectWnd->SetCameraView(strip);
}

void CanvasView::MoveCameraViewBack()
{
    if (!m_screenShareSelectWnd)
        return;
    CameraView *strip = m_screenShareSelectWnd->GetCameraView();
    ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (strip && classroom)
        classroom->ReturnCameraView(strip);
    m_screenShareSelectWnd->SetCameraView(nullptr);
}

void CanvasView::endScreenShareWithCanvas()
{
    if (!m_screenShareSelectWnd)
        return;
    // The classroom window is going: nothing is given back to it or shown again, but the
    // capture and the channel stop, and the window goes with the widgets lent to it.
    disconnect(m_screenShareSelectWnd, &ScreenShareSelectWnd::signal_closed, this, nullptr);
    m_screenShareSelectWnd->close();
    StopScreenShare();
    delete m_screenShareSelectWnd;
}

ScreenShareSelectWnd *CanvasView::GetScreenShareSelectWnd() const
{
    return m_screenShareSelectWnd;
}

// Watching side.

QRect CanvasView::screenShareDisplayRect() const
{
    // 50 pixels stay free on either side for the bars.
    return QRect(QPoint(50, 0), QPoint(width() - 51, height() - 1));
}

void CanvasView::OnVchStartPlay(uint uid, uchar pic_id)
{
    Q_UNUSED(uid)
    if (pic_id == kScreenStream)
        OnStartScreenShare();
}

void CanvasView::OnStartScreenShare()
{
    if (!m_screenShareView) {
        auto *view = new ScreenShareView(this);
        view->SetDisplayRect(screenShareDisplayRect());
        view->AdjustSizeAndPos();
        // The video thread reads the pointer; it starts only once the filter is in.
        QMutexLocker lock(&m_screenShareLock);
        m_screenShareView = view;
    }
    if (m_zoneFrame)
        m_zoneFrame->add_remote_video_filter(this);
    m_screenShareView->show();
}

void CanvasView::OnVchStopPlay(uint uid, uchar pic_id)
{
    Q_UNUSED(uid)
    if (pic_id == kScreenStream)
        OnStopScreenShare();
}

void CanvasView::OnStopScreenShare()
{
    // Removing the filter waits for a frame in hand, which takes the lock: not under it.
    if (m_zoneFrame)
        m_zoneFrame->remove_remote_video_filter(this);
    QMutexLocker lock(&m_screenShareLock);
    delete m_screenShareView;
    m_screenShareView = nullptr;
}

void CanvasView::on_remote_video(uint32_t uid, uint8_t stream, const Zontra::VideoFrame &frame)
{
    Q_UNUSED(uid)
    if (stream != kScreenStream)
        return;
    QMutexLocker lock(&m_screenShareLock);
    if (!m_screenShareView)
        return;
    const unsigned char *planes[3] = {frame.y, frame.u, frame.v};
    const int lineSizes[3] = {frame.y_stride, frame.u_stride, frame.v_stride};
    m_screenShareView->OnScreenShareData(planes, lineSizes, int(frame.width), int(frame.height));
}

} // namespace LS
