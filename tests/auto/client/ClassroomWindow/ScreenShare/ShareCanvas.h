/*
 * Couples a widget inside the classroom window to both ends of a screen share. On the sharing side
 * a start request is answered by a record notice, which opens the selection window; that window's
 * signals then start the capture, stop it and hand the borrowed chat, user list and camera strip
 * back. On the watching side play notices create and delete the view, and frames reach it through
 * the video filter in between. Frames may come on another thread than the notices, so m_shareMutex
 * guards the view's lifetime.
 */
#pragma once

// Stands in for the courseware canvas's share path: it drives the screen-share windows
// the way the canvas does, on the real-time bridge and the room's zone frame, and applies
// the rule for a refused start (no selection window stays, the classroom window shows
// again and a 3000 ms toast says "IDS_VIDEO_ERROR").

#include "Base/Locale.h"
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/ScreenShare/ScreenShareSelectWnd.h"
#include "ClassroomWindow/ScreenShare/ScreenShareView.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IVideoFilter.h"
#include "IZoneFrame.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QWidget>

#include <atomic>

namespace LS {
namespace Test {

class ShareCanvas : public QWidget, public Zontra::IRemoteVideoFilter
{
public:
    // The chat and the user list become children of the classroom window, not of this canvas, so
    // they outlive it. Passing this as the context object ends the connections with the canvas and
    // runs the handlers in its thread.
    ShareCanvas(ClassroomWindow *window, Zontra::IZoneFrame *frame)
        : QWidget(window), m_classroom(window), m_frame(frame)
    {
        m_chat = new PublicChatView(window);
        m_userList = new UserListView(window);
        ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
        connect(bridge, &ZoneFrameWrapper::signal_on_vch_start_record, this,
                [this](uchar pic, int res) { OnVchStartRecord(pic, res); });
        connect(bridge, &ZoneFrameWrapper::signal_on_vch_start_play, this,
                [this](uint uid, uchar pic) { OnVchStartPlay(uid, pic); });
        connect(bridge, &ZoneFrameWrapper::signal_on_vch_stop_play, this,
                [this](uint uid, uchar pic) { OnVchStopPlay(uid, pic); });
    }

    ~ShareCanvas() override
    {
        // The filter goes before the view. The lock below then waits for a frame that is still
        // being handed over, since on_remote_video holds the same mutex throughout that call.
        m_frame->remove_remote_video_filter(this);
        // Closed while the members are still there, because signal_closed leads into onClosed,
        // which uses them.
        if (m_selectWnd)
            m_selectWnd->close();
        QMutexLocker lock(&m_shareMutex);
        delete m_view;
        m_view = nullptr;
    }

    // Sharing side.
    bool StartScreenShare()
    {
        // A result of 0 only means the request was taken. The selection window comes later, with
        // the record notice for picture channel 1.
        const int res = m_frame->start_video_record(1);
        if (res != 0) {
            // The refusal comes again with the record notice; one toast is enough.
            m_refusedStart = true;
            refuse();
            return false;
        }
        return true;
    }

    ScreenShareSelectWnd *selectWnd() const { return m_selectWnd; }
    PublicChatView *chat() const { return m_chat; }
    UserListView *userList() const { return m_userList; }
    QRect lastCapture() const { return m_lastCapture; }

    // Watching side.
    ScreenShareView *view() const { return m_view; }
    QRect displayRectForCanvas() const
    {
        // QRect takes its corners inclusively: a canvas 1280 wide gives 50 to 1229, which is 1180
        // px with 50 px free on either side.
        return QRect(QPoint(50, 0), QPoint(width() - 51, height() - 1));
    }
    int framesShown() const { return m_framesShown; }
    QPoint lastChroma()
    {
        QMutexLocker lock(&m_shareMutex);
        return m_chroma;
    }

    void on_remote_video(uint32_t uid, uint8_t stream, const Zontra::VideoFrame &frame) override
    {
        Q_UNUSED(uid)
        if (stream != 1)
            return;
        // Held until the view has taken the frame, so OnVchStopPlay cannot delete the view halfway
        // through.
        QMutexLocker lock(&m_shareMutex);
        if (!m_view)
            return;
        const unsigned char *planes[3] = {frame.y, frame.u, frame.v};
        const int lineSizes[3] = {frame.y_stride, frame.u_stride, frame.v_stride};
        m_view->OnScreenShareData(planes, lineSizes, int(frame.width), int(frame.height));
        // Only the first chroma sample is kept, so it stands for the whole picture just when the
        // picture has one colour.
        m_chroma = QPoint(frame.u[0], frame.v[0]);
        ++m_framesShown;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Read without the lock: m_view is written only in this widget's own thread.
        if (!m_view)
            return;
        m_view->SetDisplayRect(displayRectForCanvas());
        m_view->AdjustSizeAndPos();
    }

private:
    void OnVchStartRecord(uchar pic, int res)
    {
        if (pic != 1)
            return;
        // A failure can come before a window exists, after a refused request, or while one is open
        // and sharing; refuse() handles both.
        if (res != 0) {
            if (!m_refusedStart)
                refuse();
            m_refusedStart = false;
            return;
        }
        // Without a parent the window stays visible when the classroom window is hidden below.
        m_selectWnd = new ScreenShareSelectWnd(nullptr);
        connect(m_selectWnd.data(), &ScreenShareSelectWnd::signal_startShare, this,
                [this](ScreenShareSelectWnd::ShareRect rect) { onStartShare(rect); });
        connect(m_selectWnd.data(), &ScreenShareSelectWnd::signal_stopShare, this,
                [this] { m_frame->stop_screen_capture(); });
        connect(m_selectWnd.data(), &ScreenShareSelectWnd::signal_closed, this,
                [this] { onClosed(); });
        m_classroom->hide();
        m_selectWnd->show();
    }

    void onStartShare(ScreenShareSelectWnd::ShareRect rect)
    {
        // Rounds up to a multiple of 4: 601 becomes 604, while 600 stays 600.
        const auto roundUp = [](int32_t value) { return (value + 3) / 4 * 4; };
        const int32_t capture[4] = {rect.x, rect.y, roundUp(rect.width), roundUp(rect.height)};
        m_lastCapture = QRect(capture[0], capture[1], capture[2], capture[3]);
        // The capture starts before anything is lent, so a refusal here has no strip to bring
        // back.
        if (m_frame->start_screen_capture(capture) != 0) {
            refuse();
            return;
        }
        m_chat->setParent(nullptr);
        m_selectWnd->SetChatView(m_chat);
        m_chat->hide();
        m_selectWnd->SetUserListview(m_userList);
        m_userList->hide();
        CameraView *strip = m_classroom->TakeCameraView();
        if (!strip)
            return;
        // The strip is turned, capped and sized before SetCameraView receives it. From here it is
        // a child of the selection window and would be deleted with it unless onClosed returns it.
        strip->setParent(m_selectWnd);
        strip->SetDirection(CameraView::Vertical);
        strip->SetVerticalMaxHeight(m_selectWnd->height() - 150);
        strip->AdjustSize();
        m_selectWnd->SetCameraView(strip);
    }

    // The one way back for a normal stop, a refusal and the destructor. The chat and the strip
    // must leave the selection window before it is deleted.
    void onClosed()
    {
        m_frame->stop_video_record(1);
        m_chat->setParent(m_classroom);
        m_chat->hide();
        if (m_selectWnd) {
            m_selectWnd->SetUserListview(nullptr);
            if (CameraView *strip = m_selectWnd->GetCameraView())
                m_classroom->ReturnCameraView(strip);
            m_selectWnd->SetCameraView(nullptr);
        }
        m_userList->hide();
        m_classroom->show();
        // Cleared at once, so selectWnd() is null even while the closed window still waits for its
        // deletion.
        m_selectWnd = nullptr;
    }

    // A refused start: an open selection window closes (which gives everything back).
    void refuse()
    {
        if (m_selectWnd)
            m_selectWnd->close();
        m_classroom->show();
        ToastWidget::Display(
            m_classroom, Locale::GetInstance()->GetStringFromID(QStringLiteral("IDS_VIDEO_ERROR")),
            3000);
    }

    void OnVchStartPlay(uint uid, uchar pic)
    {
        Q_UNUSED(uid)
        if (pic != 1)
            return;
        if (!m_view) {
            auto *view = new ScreenShareView(this);
            view->SetDisplayRect(displayRectForCanvas());
            view->AdjustSizeAndPos();
            // The view is complete before the lock is taken; the lock covers only the moment it
            // becomes visible to the frame callback.
            QMutexLocker lock(&m_shareMutex);
            m_view = view;
        }
        m_frame->add_remote_video_filter(this);
        m_view->show();
    }

    void OnVchStopPlay(uint uid, uchar pic)
    {
        Q_UNUSED(uid)
        if (pic != 1)
            return;
        // Removed before locking: if the removal waited for a running callback, that callback
        // would need this mutex to finish.
        m_frame->remove_remote_video_filter(this);
        QMutexLocker lock(&m_shareMutex);
        delete m_view;
        m_view = nullptr;
    }

    ClassroomWindow *m_classroom;
    Zontra::IZoneFrame *m_frame;
    PublicChatView *m_chat = nullptr;
    UserListView *m_userList = nullptr;
    QPointer<ScreenShareSelectWnd> m_selectWnd;
    // Set by a refused StartScreenShare and cleared by the next failed record notice, which then
    // shows no second toast.
    bool m_refusedStart = false;
    QRect m_lastCapture;
    // Guards m_view against deletion during a frame, and m_chroma.
    QMutex m_shareMutex;
    ScreenShareView *m_view = nullptr;
    std::atomic<int> m_framesShown{0};
    QPoint m_chroma{-1, -1};
};

} // namespace Test
} // namespace LS
