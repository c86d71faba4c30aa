/*
 * Declares a seat widget whose state falls into three groups: the user record with its room flag,
 * the placement on strip or canvas, and the child widgets that display it. Calls on the GUI thread
 * deliver changes of the user or the placement, and the signals report back, nearly all of them
 * for placement passing the seat itself so that one receiver can serve many seats. Video frames
 * come in on another thread, so the little state shared with it sits in atomics apart from the
 * rest. The mode and the canvas cell are stored separately, and code that moves a seat has to keep
 * both in step.
 */
#pragma once

#include "ClassroomWindow/Camera/PeerViewAnimation.h"
#include "ClassroomWindow/Camera/PeerViewArea.h"
#include "Common/ScalableWidget.h"
#include "Common/Zone/RoomUser.h"
#include "ZontraTypes.h"

#include <QPointer>

#include <atomic>

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;

namespace LS {

class CustomRoundedProgressBar;
class PeerFunctionView;
class PeerIconView;
class PeerPraiseView;
class VideoDisplayOpenGLWidget;

// The seat of one participant: camera picture or avatar, name and state marks. It
// lives in the camera strip or free on the canvas. Everything runs on the GUI thread
// except OnVideoData, which the library's video thread calls through the seat manager.
class PeerView : public ScalableWidget
{
    Q_OBJECT

public:
    enum Mode { ModeCameraView = 0, ModeCanvas = 1 };
    enum UserInState { UserNotInRoom = 0, UserInRoom = 1 };
    using PeerViewAnimation = LS::PeerViewAnimation;

    // position and direction are both plain ints side by side, so swapping them compiles without a
    // warning. They and teacher have no default member values, which means the constructor has to
    // set all three.
    PeerView(bool teacher, int position, int direction, QWidget *parent = nullptr);
    ~PeerView() override;

    // Seat sizes: on the canvas, in the strip (for the screen of `widget`), and their
    // conversions to and from the 1487-pixel-wide reference canvas.
    static QSize realPeerViewBigSizeForCanvas();
    static QSize realPeerViewNormalSize(QWidget *widget);
    static QSize peerViewMaxSize(QWidget *widget);
    static QSize peerViewMinSize();
    static QSize transToStandardSize(const QSize &size);
    static QSize adjustPeerViewSizeForCanvas(const QSize &size);

    void SetUserState(const Zontra::UserInfo &info);
    void OnUserLeave();
    void OnUserMicStateChange(bool on);
    void OnUserStageStateChange(bool on);
    void OnUserChatStateChange(bool on);
    void OnUserKickStateChange(bool on);
    void OnUserAuthStateChange(bool on);
    void OnUserHeadStateChange(bool on);
    void OnUserPenStateChange(bool on);
    void OnUserHandup();
    void setAFKState(int state);
    void setDeviceAuthState(uint bits);
    void setPKGroupIcon(int team);

    void SetPraiseCount(int count);
    void SetPraised();
    void SetPraiseEnabled(bool enabled);
    void SetAudioLevel(int level);

    // On a video thread of the library.
    void OnVideoData(const Zontra::VideoFrame &frame);

    // Returns a copy, so changing the result does not alter the seat, and a copy kept by the
    // caller goes stale at the next state change.
    Zontra::UserInfo GetUserState() const { return m_info; }
    bool isTeacher() const { return m_teacher; }
    int positionInCameraView() const { return m_position; }
    Mode GetMode() const { return m_mode; }
    int direction() const { return m_direction; }
    bool isInRoom() const { return m_inState == UserInRoom; }
    // Not inline like praiseView(): reading a QPointer casts from QObject to the view type, which
    // needs the complete class, while this header only forward declares it. The result is null
    // once the view has been destroyed, so check it before use.
    PeerFunctionView *functionView() const;
    PeerPraiseView *praiseView() const { return m_praiseView; }

    void Adjust();
    void changeResolutionRatio(const QSize &size);

    // Placement between strip and canvas.
    void SetMode(Mode mode);
    void fall();
    void fallInAreaPosition();
    void raiseToCameraView();
    void setRaiseEndRect(const QRect &rect);
    // Only stores the value and leaves the microphone as it is; applying a state is a separate
    // call. Before the first call the getter returns 0.
    void setLastMicState(uint state) { m_lastMicState = state; }
    uint getLastMicState() const { return m_lastMicState; }
    void setMicStateToLast();
    void setStageMicState();
    void moveToSyncGeometry(const QRect &rect);
    void setParentToTopLevel();
    void setParentToWidget(QWidget *widget);
    void onCanvasRectChanged(const QRect &rect);
    QPoint getPosInBoundRect() const;
    // The new size comes first and the old one second, here and in adjustCanvasPosition. Both have
    // the same type, so the compiler will not notice swapped arguments, which would turn a growth
    // from 800 to 1600 pixels into a shrink.
    void adjustCanvasSize(const QSize &newSize, const QSize &oldSize);
    void adjustCanvasPosition(const QSize &newSize, const QSize &oldSize);
    void onDirectionChanged(int direction, int bound);
    void startAppear();
    void startHide();
    void destroySelf();

    // The canvas cell the seat holds while on the canvas.
    bool holdsAreaPosition() const { return m_holdsCell; }
    // Returns the stored value whether or not a cell is held, so ask holdsAreaPosition() first;
    // without a held cell the result says nothing about the canvas.
    PeerViewArea::PeerViewAreaPosition areaPosition() const { return m_areaPosition; }
    // Dereferences m_animation without a null check, so the animation object has to exist before
    // anyone can ask.
    bool animationRunning() const { return m_animation->aniStarted(); }

    bool isShouldScale() const override;
    bool isShouldShowSizeCursor() const override;
    void onMouseHoverMove(QMouseEvent *event) override;

signals:
    // Carries no frame or seat. With Qt's default connection type, an emit from a thread other
    // than the receiver's is queued and the slot runs later in the receiver's thread.
    void signal_showVideo();
    void signal_dragged(PeerView *view);
    void signal_restorePos(PeerView *view);
    void signal_readyForRaise(PeerView *view);
    void signal_raiseDone(PeerView *view);
    void signal_fallDone(PeerView *view);
    void removed();
    void signal_directMove(PeerView *view, QRect rect);
    void signal_appearAnimationFinsihed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void onMoveIn() override;
    void onMoveOut() override;

private slots:
    void onRaiseAniFinished();
    void onFallAniFinished();
    void onHideAniFinished();
    void onScaled();
    void onReportEchoClicked();
    void onCrossUpBound();

private:
    // Both friends can reach the private cell functions and fields below, so a change to how the
    // cell is recorded has to be checked against them as well.
    friend class PeerViewManager;
    friend class PeerViewArea;
    // The teacher seat going back to waiting for a teacher: no user, same popup.
    void clearUserRecord();

    void createChildren();
    void connectFunctionView();
    void applyMovableRule();
    bool movableRuleHolds() const;
    void adjustControlsState();
    void adjustChildPositions();
    void updateNameWidth();
    void showAvatarInsteadOfVideo();
    void onShowVideo();
    void showStatus(const char *key);
    void showDeviceMark(uint bits);
    void setStateBit(UserStateBit bit, bool on);
    void leaveParent();
    void takeAreaPosition(const char *what);
    void returnAreaPosition();
    // Stores the cell only and leaves m_holdsCell untouched, so setting a position does not by
    // itself mark the cell as held.
    void setAreaPosition(PeerViewArea::PeerViewAreaPosition position) { m_areaPosition = position; }

    bool m_teacher;
    Mode m_mode = ModeCameraView;
    UserInState m_inState = UserNotInRoom;
    Zontra::UserInfo m_info;
    // What the video thread reads of the seat's state.
    std::atomic<bool> m_onStage{false};
    // Each flag is atomic on its own, but the group is not: a reader can see one flag already
    // changed and another still old. The mode, the room flag and m_info are plain members and must
    // not be read from the video thread.
    std::atomic<bool> m_videoShown{false};
    std::atomic<bool> m_showVideoPending{false};

    QFrame *m_defaultAvatar = nullptr;
    QFrame *m_teacherLeaveAvatar = nullptr;
    VideoDisplayOpenGLWidget *m_videoDisplay = nullptr;
    QFrame *m_overlay = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    PeerIconView *m_handupIcon = nullptr;
    PeerIconView *m_authorizeIcon = nullptr;
    PeerIconView *m_authorizePenIcon = nullptr;
    PeerIconView *m_micOnIcon = nullptr;
    PeerIconView *m_micOffIcon = nullptr;
    PeerIconView *m_pkIcon = nullptr;
    CustomRoundedProgressBar *m_volumeBar = nullptr;
    PeerPraiseView *m_praiseView = nullptr;
    // A QPointer because it resets itself to null when the view is deleted, whereas the raw child
    // pointers around it would be left dangling.
    QPointer<PeerFunctionView> m_functionView;
    QLabel *m_afkIcon = nullptr;
    QLabel *m_deviceMark = nullptr;

    PeerViewAnimation *m_animation = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    PeerViewArea::PeerViewAreaPosition m_areaPosition;
    // Tells whether m_areaPosition counts. It starts false, so a new seat holds no cell.
    bool m_holdsCell = false;
    int m_position;
    int m_direction;
    uint m_lastMicState = 0;
    bool m_hiding = false;
};

} // namespace LS
