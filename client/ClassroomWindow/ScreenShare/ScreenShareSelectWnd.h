#pragma once

#include <QDialog>
#include <QMetaType>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;

namespace LS {

class CameraView;
class CustomChatBtn;
class PublicChatView;
class UserListView;
class VideoHideBtn;

// The sharer's screen-wide layer. While selecting it dims the screen around a region the
// user moves and resizes; once sharing it turns clear, counts the share time and hosts the
// chat, the user list and the camera strip that the canvas lends it (the classroom window
// is hidden meanwhile). While sharing, mouse input passes through to the applications
// beneath except over the layer's own controls. Without a compositing manager, which would
// show the clear layer black, it shows a picture of the screen while selecting and is cut to
// its frame and controls while sharing. Deletes itself when closed.
class ScreenShareSelectWnd : public QDialog
{
    Q_OBJECT

public:
    // The capture rectangle in screen pixels: x from the screen's left edge, y from its
    // bottom edge to the region's lowest row.
    struct ShareRect
    {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    explicit ScreenShareSelectWnd(QWidget *parent = nullptr);
    ~ScreenShareSelectWnd() override;

    // The capture rectangle of `region` (window coordinates, inclusive edges) for a window
    // at `windowGeometry` on a screen at `screenGeometry` (both global).
    static ShareRect
    ShareRectOf(const QRect &region, const QRect &windowGeometry, const QRect &screenGeometry);

    void SetChatView(PublicChatView *view);
    // Null forgets the strip.
    void SetCameraView(CameraView *view);
    CameraView *GetCameraView() const;
    void SetUserListview(UserListView *view);
    // One more chat line arrived; counted on the chat button while the panel is hidden.
    void OnChatMessage();
    // Shows the share time as hours, minutes and seconds.
    void SetShareStateText(unsigned long long secs);

    bool isSharing() const { return m_sharing; }
    bool isComposited() const { return m_composited; }
    QRect shareRegion() const { return m_region; }
    bool isClickThrough() const { return m_clickThrough; }

signals:
    void signal_closed();
    void signal_startShare(LS::ScreenShareSelectWnd::ShareRect rect);
    void signal_stopShare();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void OnClickStartShare();
    void OnClickCancelShare();
    void OnClickUserBtn();
    void OnClickChatBtn();
    void OnShareTimer();
    void OnPollTimer();

private:
    enum DragMode {
        DragNone,
        DragTopLeft,
        DragTopRight,
        DragBottomLeft,
        DragBottomRight,
        DragTop,
        DragLeft,
        DragRight,
        DragBottom,
        DragMove
    };
    // Handle rectangles in the order of the drag modes they start.
    enum Handle {
        TopLeft,
        TopRight,
        BottomLeft,
        BottomRight,
        Top,
        Left,
        Right,
        Bottom,
        HandleCount
    };

    void AdjustControlsState();
    void AdjustControlsPos();
    void UpdateCornerRect();
    void SetCursorByMousePos(const QPoint &pos);
    void MoveByMousePos(const QPoint &pos);
    void ResizeTopLeft(const QPoint &pos);
    void ResizeTopRight(const QPoint &pos);
    void ResizeBottomLeft(const QPoint &pos);
    void ResizeBottomRight(const QPoint &pos);
    void ResizeTop(const QPoint &pos);
    void ResizeLeft(const QPoint &pos);
    void ResizeRight(const QPoint &pos);
    void ResizeBottom(const QPoint &pos);
    bool inHandle(Handle handle, const QPoint &pos) const;
    void stopSharing();
    void takeScreenPicture();
    void updateShareMask();

    bool m_sharing = false;
    const bool m_composited;
    // What the screen showed before the layer opened; shown while selecting, uncomposited.
    QPixmap m_screenPicture;
    DragMode m_dragMode = DragNone;
    QPoint m_lastPos;
    QRect m_region;
    QRect m_handles[HandleCount];
    QPushButton *m_startButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_userButton = nullptr;
    QLabel *m_tipLabel = nullptr;
    QLabel *m_stateLabel = nullptr;
    QTimer *m_shareTimer = nullptr;
    unsigned long long m_shareSecs = 0;
    QPointer<CameraView> m_cameraView;
    VideoHideBtn *m_hideButton = nullptr;
    CustomChatBtn *m_chatButton = nullptr;
    QPointer<PublicChatView> m_chatView;
    bool m_clickThrough = false;
    QTimer *m_pollTimer = nullptr;
    QPointer<UserListView> m_userList;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::ScreenShareSelectWnd::ShareRect)
