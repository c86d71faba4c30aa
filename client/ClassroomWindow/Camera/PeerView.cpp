/*
 * Shows one participant's video or avatar with state marks on top, and moves the seat between the
 * camera strip and the canvas. Room news updates the stored state bits, and the marks and the
 * teacher's popup are brought in line with them; popup clicks go back to the room through the
 * bridge. Video frames arrive on another thread and ask for the switch from avatar to video by a
 * queued signal. Each move changes the mode, takes or returns a canvas cell and runs an animation
 * whose finished signal completes it. One rule, movableRuleHolds, decides whether the local user
 * may drag the seat.
 */
#include "PeerView.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Camera/CustomRoundedProgressBar.h"
#include "ClassroomWindow/Camera/PeerFunctionView.h"
#include "ClassroomWindow/Camera/PeerIconView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PeerPraiseView.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/ToastWidget.h"
#include "Common/VideoDisplayOpenGLWidget.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"
#include "UserConfig.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace LS {

namespace {

// Canvas seats scale with the canvas: 320 wide on a canvas of this width, and in proportion on
// others.
constexpr int kReferenceCanvasWidth = 1487;
constexpr int kCanvasSeatWidth = 320;
constexpr int kStripSeatWidth = 180;
// Strip seats scale with the screen and not the canvas: 180 wide on a screen of this width.
constexpr int kReferenceScreenWidth = 1920;
constexpr int kMargin = 5;
constexpr int kNameLeft = 25;
constexpr int kHandupBlinkMs = 500;
constexpr int kHandupTicks = 9;
constexpr int kAway = 1;

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

// The canvas width of the open classroom; 0 when there is none or it has no width, which
// the size rules treat alike (they divide by it).
int canvasWidth()
{
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (!classroom)
        return 0;
    return qMax(0, classroom->getCanvasViewSize().width());
}

// Integer arithmetic, rounded down: a screen 1366 wide gives 1366 * 180 / 1920 = 128. Without a
// widget or a screen the unscaled width is used.
int stripSeatWidth(QWidget *widget)
{
    if (!widget)
        return kStripSeatWidth;
    const QScreen *screen = widget->screen();
    if (!screen)
        return kStripSeatWidth;
    return screen->geometry().width() * kStripSeatWidth / kReferenceScreenWidth;
}

QSize fourThree(int width)
{
    return QSize(width, width * 3 / 4);
}

// Leaves multiples of 4 alone and lifts the rest: 318 becomes 320, 240 stays 240.
int roundUpTo4(int value)
{
    return value % 4 == 0 ? value : value + 4 - value % 4;
}

void addShadow(QWidget *widget)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(5);
    shadow->setColor(QColor(QStringLiteral("#272727")));
    widget->setGraphicsEffect(shadow);
}

void centreIn(QWidget *child, const QWidget *parent)
{
    child->move((parent->width() - child->width()) / 2, (parent->height() - child->height()) / 2);
}

// The base width is the mark's full width; showDeviceMark shrinks it when the strip's seats are
// narrower.
struct DeviceMarkKind
{
    const char *objectName;
    int baseWidth;
};

constexpr int kDeviceMarkHeight = 28;

} // namespace

PeerView::PeerView(bool teacher, int position, int direction, QWidget *parent)
    : ScalableWidget(realPeerViewBigSizeForCanvas(), parent)
    , m_teacher(teacher)
    , m_position(position)
    , m_direction(direction)
{
    setObjectName(QStringLiteral("PeerView"));
    m_opacity = new QGraphicsOpacityEffect(this);
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
    // Handed to the animation but disabled, so a seat at rest is painted without the effect.
    m_opacity->setEnabled(false);
    m_animation = new PeerViewAnimation(this, m_opacity);

    const QSize stripSize = realPeerViewNormalSize(parent);
    // Set before the children are made, because createChildren sizes the avatars and the overlay
    // from size().
    setFixedSize(stripSize);
    createChildren();
    m_videoDisplay->SetPaintMinimumSize(stripSize);
    // A seat starts without a user, so it cannot be dragged until SetUserState applies the movable
    // rule.
    SetMovable(false);
    setYBoundCheckEnabled(false);

    // Emitted on the library's video thread.
    connect(this, &PeerView::signal_showVideo, this, &PeerView::onShowVideo, Qt::QueuedConnection);
    // The finished signals carry the second half of a move: the mode change after a rise, the
    // position correction after a fall and the deletion after a fade.
    connect(m_animation, &PeerViewAnimation::raiseAniFinished, this, &PeerView::onRaiseAniFinished);
    connect(m_animation, &PeerViewAnimation::fallAniFinished, this, &PeerView::onFallAniFinished);
    connect(m_animation, &PeerViewAnimation::hideAniFinished, this, &PeerView::onHideAniFinished);
    connect(m_animation, &PeerViewAnimation::appearedAniFinished, this,
            &PeerView::signal_appearAnimationFinsihed);
    connect(this, &ScalableWidget::geometryChanged, this, &PeerView::onScaled);
    connect(this, &MoveableWidget::moveToBoudingUpper, this, &PeerView::onCrossUpBound);

    if (m_teacher) {
        m_titleLabel->show();
        m_statusLabel->hide();
        m_teacherLeaveAvatar->show();
    } else {
        showStatus("IDS_NOT_IN_ROOM");
    }
}

PeerView::~PeerView()
{
    // The video thread reaches seats through the manager's table: take this one out
    // (waiting for a frame being handed over) before anything of it goes.
    PeerViewManager::forgetPeerView(this);
}

// Creation order is stacking order: avatars at the bottom, then the video, then the overlay that
// receives the mouse, then the title and status labels. The remaining marks are children of the
// overlay and so lie over the video.
void PeerView::createChildren()
{
    m_defaultAvatar = new QFrame(this);
    m_defaultAvatar->setObjectName(QStringLiteral("PeerViewDefaultAvatar"));
    m_defaultAvatar->resize(size());
    if (m_teacher) {
        m_teacherLeaveAvatar = new QFrame(this);
        m_teacherLeaveAvatar->setObjectName(QStringLiteral("PeerTeacherLeaveAvatar"));
        m_teacherLeaveAvatar->resize(size());
        m_teacherLeaveAvatar->hide();
    }

    m_videoDisplay = new VideoDisplayOpenGLWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_videoDisplay);
    m_videoDisplay->hide();

    m_overlay = new QFrame(this);
    m_overlay->setObjectName(QStringLiteral("PeerViewOverlay"));
    // Without tracking, moves with no button pressed would not reach the event filter, and the
    // hover cursor would not change.
    m_overlay->setMouseTracking(true);
    m_overlay->resize(size());
    m_overlay->installEventFilter(this);

    if (m_teacher) {
        m_titleLabel = new QLabel(text("IDS_MAIN_SPEAKER"), this);
        m_titleLabel->setObjectName(QStringLiteral("PeerTitleLabel"));
        m_titleLabel->setFixedSize(80, 15);
        addShadow(m_titleLabel);
    }
    m_statusLabel = new QLabel(text("IDS_NOT_IN_ROOM"), this);
    m_statusLabel->setObjectName(QStringLiteral("PeerStatusLabel"));
    m_statusLabel->setFixedSize(80, 15);
    m_statusLabel->setAlignment(Qt::AlignCenter);

    m_nameLabel = new QLabel(m_overlay);
    m_nameLabel->setObjectName(QStringLiteral("PeerViewNameLabel"));
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    addShadow(m_nameLabel);

    auto icon = [this](const char *name, int side) {
        auto *view = new PeerIconView(QSize(side, side), m_overlay);
        view->setName(QLatin1String(name));
        return view;
    };
    m_handupIcon = icon("HandupIcon", 22);
    m_authorizeIcon = icon("AuthorizeIcon", 22);
    m_authorizePenIcon = icon("AuthorizePenIcon", 22);
    m_micOnIcon = icon("MicrophoneOnIcon", 16);
    m_micOffIcon = icon("MicrophoneOffIcon", 16);
    m_pkIcon = icon("PeerViewPKRedIcon", 22);

    m_volumeBar = new CustomRoundedProgressBar(m_overlay);
    m_volumeBar->setObjectName(QStringLiteral("PeerViewVolumeBar"));
    m_volumeBar->setFixedSize(12, 50);
    m_volumeBar->SetRange(0, 100);
    m_volumeBar->SetDirection(CustomProgressBar::BottomToTop);
    m_volumeBar->SetBarLength(3);
    m_volumeBar->SetBarInterVal(3);
    m_volumeBar->SetDisplayBackBar(false);
    m_volumeBar->SetBarColor(QColor(0x3c, 0xd2, 0x6e));

    // Everything starts hidden; the marks appear once a user's state is known.
    for (QWidget *mark :
         {static_cast<QWidget *>(m_nameLabel), static_cast<QWidget *>(m_handupIcon),
          static_cast<QWidget *>(m_authorizeIcon), static_cast<QWidget *>(m_authorizePenIcon),
          static_cast<QWidget *>(m_micOnIcon), static_cast<QWidget *>(m_micOffIcon),
          static_cast<QWidget *>(m_pkIcon), static_cast<QWidget *>(m_volumeBar)}) {
        mark->hide();
    }
    if (m_titleLabel)
        m_titleLabel->hide();
    m_statusLabel->hide();
    adjustChildPositions();
}

// Sizes.

QSize PeerView::realPeerViewBigSizeForCanvas()
{
    const int canvas = canvasWidth();
    if (canvas < 1)
        return fourThree(kCanvasSeatWidth);
    return fourThree(canvas * kCanvasSeatWidth / kReferenceCanvasWidth);
}

QSize PeerView::realPeerViewNormalSize(QWidget *widget)
{
    return fourThree(stripSeatWidth(widget));
}

QSize PeerView::peerViewMaxSize(QWidget *widget)
{
    return realPeerViewNormalSize(widget);
}

QSize PeerView::peerViewMinSize()
{
    return QSize(80, 60);
}

// Converts a size on the current canvas to the reference canvas. Rounding down loses a little: 239
// on a canvas 1115 wide comes back as 318 by 238, not 320 by 240.
QSize PeerView::transToStandardSize(const QSize &size)
{
    const int canvas = canvasWidth();
    if (canvas < 1)
        return size;
    return fourThree(size.width() * kReferenceCanvasWidth / canvas);
}

// The opposite conversion, from reference units to the current canvas. A size with no width or
// height counts as the default 320, so on a canvas 1115 wide it yields 239 by 179. Without a
// canvas a valid size is returned as it is.
QSize PeerView::adjustPeerViewSizeForCanvas(const QSize &size)
{
    if (canvasWidth() < 1)
        return size.isValid() ? size : fourThree(kCanvasSeatWidth);
    const int width = size.width() < 1 || size.height() < 1 ? kCanvasSeatWidth : size.width();
    return fourThree(canvasWidth() * width / kReferenceCanvasWidth);
}

// User state.

void PeerView::setStateBit(UserStateBit bit, bool on)
{
    if (on)
        m_info.state |= quint32(bit);
    else
        m_info.state &= ~quint32(bit);
    // Kept in step with the state bits because OnVideoData reads this flag on the video thread.
    m_onStage = HasStateBit(m_info.state, UserStateBit::Stage);
}

void PeerView::SetUserState(const Zontra::UserInfo &info)
{
    m_info = info;
    m_onStage = HasStateBit(info.state, UserStateBit::Stage);
    // The movable rule depends on the user being in the room, so it is applied again after this
    // change.
    if (m_inState != UserInRoom) {
        m_inState = UserInRoom;
        applyMovableRule();
    }
    if (bridge()->IsSelfTeacher()) {
        // One popup per seat; only a seat whose user changes role needs another row.
        if (m_functionView && m_functionView->role() != info.role) {
            m_functionView->close();
            m_functionView->destroyLater();
        }
        if (!m_functionView) {
            m_functionView = new PeerFunctionView(info.role, this, window());
            m_functionView->setVertical(m_direction == 1);
            connectFunctionView();
        }
    }
    if (IsStudent(info.role)) {
        // The praise view is bound to one uid, so a seat given to another student needs a new one.
        if (m_praiseView && m_praiseView->praiseId() != int(info.uid)) {
            delete m_praiseView;
            m_praiseView = nullptr;
        }
        if (!m_praiseView) {
            m_praiseView = new PeerPraiseView(int(info.uid), this);
            // The view covers the whole seat; letting the mouse through keeps dragging and
            // hovering working beneath it.
            m_praiseView->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        m_praiseView->show();
        m_praiseView->resize(size());
    }
    if (m_teacherLeaveAvatar)
        m_teacherLeaveAvatar->hide();
    m_defaultAvatar->show();
    adjustControlsState();
}

PeerFunctionView *PeerView::functionView() const
{
    return m_functionView;
}

// Forgets the user's data but leaves the in-room state and the marks as they are.
void PeerView::clearUserRecord()
{
    m_info = Zontra::UserInfo();
    m_onStage = false;
}

// The handlers read m_info.uid when a click arrives, not when they are connected, so they act on
// whoever holds the seat at that moment.
void PeerView::connectFunctionView()
{
    PeerFunctionView *popup = m_functionView;
    connect(popup, &PeerFunctionView::stageButtonClicked, this, [this](bool on) {
        bridge()->SetUserStageState(m_info.uid, on,
                                    PeerViewManager::GetInstance()->roomMicOpenState());
    });
    connect(popup, &PeerFunctionView::microphoneButtonClicked, this,
            [this](bool on) { bridge()->SetUserMicState(m_info.uid, on); });
    connect(popup, &PeerFunctionView::reportEchoButtonClicked, this,
            &PeerView::onReportEchoClicked);
    connect(popup, &PeerFunctionView::authorizeAllButtonClicked, this,
            [this](bool on) { bridge()->SetUserAuthorizeState(m_info.uid, on); });
    connect(popup, &PeerFunctionView::authorizePenButtonClicked, this,
            [this](bool on) { bridge()->SetUserPenState(m_info.uid, on); });
    connect(popup, &PeerFunctionView::givePraisingButtonClicked, this, [this] {
        if (m_praiseView)
            m_praiseView->praise();
    });
    connect(popup, &PeerFunctionView::closeAllMicrophonesButtonClicked, this, [this] {
        ToastWidget::Display(this, text("IDS_CLOSE_MICROPHONE_ON"), 1000);
        // The room-wide state goes out first, then the per-user call with uid 0 in place of one
        // participant's uid.
        bridge()->SetRoomMicState(false);
        bridge()->SetUserMicState(0, false);
    });
    connect(popup, &PeerFunctionView::openAllMicrophonesButtonClicked, this, [this] {
        ToastWidget::Display(this, text("IDS_OPEN_MICROPHONE_ON"), 1000);
        bridge()->SetRoomMicState(true);
        bridge()->SetUserMicState(0, true);
    });
}

// The user record stays, so the seat still knows whose it is. The in-room state changes before the
// movable rule is applied, since the rule reads it.
void PeerView::OnUserLeave()
{
    m_inState = UserNotInRoom;
    applyMovableRule();
    for (QWidget *mark :
         {static_cast<QWidget *>(m_nameLabel), static_cast<QWidget *>(m_handupIcon),
          static_cast<QWidget *>(m_authorizeIcon), static_cast<QWidget *>(m_authorizePenIcon),
          static_cast<QWidget *>(m_micOnIcon), static_cast<QWidget *>(m_micOffIcon),
          static_cast<QWidget *>(m_volumeBar)}) {
        mark->hide();
    }
    adjustChildPositions();
    showAvatarInsteadOfVideo();
    if (m_teacher) {
        m_statusLabel->hide();
        m_teacherLeaveAvatar->show();
    } else {
        showStatus("IDS_NOT_IN_ROOM");
    }
}

// The volume bar follows the microphone: a level is shown only while the "on" mark is.
void PeerView::OnUserMicStateChange(bool on)
{
    setStateBit(UserStateBit::Mic, on);
    m_micOnIcon->setVisible(on);
    m_volumeBar->setVisible(on);
    m_micOffIcon->setVisible(!on);
    if (m_functionView)
        m_functionView->setMicrophoneButtonState(on);
}

void PeerView::OnUserStageStateChange(bool on)
{
    setStateBit(UserStateBit::Stage, on);
    if (m_functionView)
        m_functionView->setStageButtonState(on);
    if (on) {
        // Going on stage only clears the messages; the avatar stays until the first frame asks for
        // the video through onShowVideo.
        m_statusLabel->hide();
        if (m_teacherLeaveAvatar)
            m_teacherLeaveAvatar->hide();
        return;
    }
    showStatus("IDS_NOT_ON_STAGE");
    showAvatarInsteadOfVideo();
}

void PeerView::OnUserChatStateChange(bool on)
{
    setStateBit(UserStateBit::Chat, on);
}

void PeerView::OnUserKickStateChange(bool on)
{
    setStateBit(UserStateBit::Kicked, on);
}

void PeerView::OnUserAuthStateChange(bool on)
{
    setStateBit(UserStateBit::Board, on);
    m_authorizeIcon->setVisible(on);
    adjustChildPositions();
    if (m_functionView)
        m_functionView->setAuthorizeAllButtonState(on);
}

void PeerView::OnUserHeadStateChange(bool on)
{
    setStateBit(UserStateBit::Head, on);
}

void PeerView::OnUserPenStateChange(bool on)
{
    setStateBit(UserStateBit::Pen, on);
    m_authorizePenIcon->setVisible(on);
    adjustControlsState();
    if (m_functionView)
        m_functionView->setAuthorizePenButtonState(on);
}

void PeerView::OnUserHandup()
{
    // Each hand-up blinks on its own: five half-second spells, then the mark stays hidden. The
    // spells keep to their schedule: a tick that comes late on a busy interface thread does not
    // push the later ones back.
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kHandupBlinkMs);
    timer->setProperty("count", 0);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        const int count = timer->property("count").toInt();
        // Counts 0 to 8 toggle the mark from hidden, so it turns on at 0.5, 1.5, 2.5, 3.5 and 4.5
        // seconds; the tick with count 9, at 5 seconds, hides it for good. The timer is deleted
        // later because this runs inside its own signal, and the property is still written below.
        if (count < kHandupTicks) {
            m_handupIcon->setVisible(m_handupIcon->isHidden());
        } else {
            m_handupIcon->hide();
            timer->stop();
            timer->deleteLater();
        }
        timer->setProperty("count", count + 1);
    });
    timer->start();
}

void PeerView::showStatus(const char *key)
{
    m_statusLabel->setText(text(key));
    m_statusLabel->show();
}

void PeerView::showAvatarInsteadOfVideo()
{
    // Both flags are cleared so that the next frame that arrives on stage can ask for the video
    // again.
    m_videoShown = false;
    m_showVideoPending = false;
    m_videoDisplay->hide();
    m_defaultAvatar->show();
}

void PeerView::onShowVideo()
{
    // Cleared before the checks: if this request is dropped, a later frame must be able to send a
    // new one.
    m_showVideoPending = false;
    // The user may have left the stage or the room since the frame came.
    if (!m_onStage || m_inState != UserInRoom)
        return;
    m_videoDisplay->show();
    m_videoShown = true;
    m_defaultAvatar->hide();
    if (m_teacherLeaveAvatar)
        m_teacherLeaveAvatar->hide();
}

void PeerView::OnVideoData(const Zontra::VideoFrame &frame)
{
    // Runs on the video thread, so widgets are not switched here. The atomic exchange lets one
    // request through until onShowVideo clears it, so a fast stream does not fill the event queue.
    // Frames go to the display even while it is hidden.
    if (m_onStage && !m_videoShown && !m_showVideoPending.exchange(true))
        emit signal_showVideo();
    const unsigned char *planes[3] = {frame.y, frame.u, frame.v};
    const int strides[3] = {frame.y_stride, frame.u_stride, frame.v_stride};
    m_videoDisplay->DisplayOneFrame(planes, strides, int(frame.width), int(frame.height));
}

// Away, device permission and contest marks.

void PeerView::setAFKState(int state)
{
    if (state == kAway) {
        if (!m_afkIcon) {
            m_afkIcon = new QLabel(this);
            m_afkIcon->setObjectName(QStringLiteral("PeerViewAFKIcon"));
            m_afkIcon->setFixedSize(84, 29);
            centreIn(m_afkIcon, this);
        }
        m_afkIcon->show();
        m_afkIcon->raise();
        if (m_deviceMark)
            m_deviceMark->hide();
        return;
    }
    // If no away mark was ever made, there is no device mark hidden behind it to bring back.
    if (!m_afkIcon)
        return;
    // Hidden before the device mark is asked for, because showDeviceMark keeps its mark hidden
    // while the away mark is up. The bits are fetched again from the manager, as they may have
    // changed meanwhile.
    m_afkIcon->hide();
    showDeviceMark(PeerViewManager::GetInstance()->peerViewDeviceAuthState(m_info.uid));
}

void PeerView::setDeviceAuthState(uint bits)
{
    showDeviceMark(bits);
}

// Bit 1 stands for the microphone, bit 2 for the camera, and 3 picks the combined mark. Other bits
// are ignored, and with neither set the mark is hidden.
void PeerView::showDeviceMark(uint bits)
{
    constexpr uint kMic = 0x01;
    constexpr uint kCamera = 0x02;
    if ((bits & (kMic | kCamera)) == 0) {
        if (m_deviceMark)
            m_deviceMark->hide();
        return;
    }
    static const DeviceMarkKind mic{"PeerViewMicUnAuthState", 104};
    static const DeviceMarkKind camera{"PeerViewCameraUnAuthState", 104};
    static const DeviceMarkKind both{"PeerViewMicCameraUnAuthState", 150};
    const DeviceMarkKind &kind = (bits & kMic) && (bits & kCamera) ? both
                                 : (bits & kMic)                   ? mic
                                                                   : camera;

    QSize markSize(kind.baseWidth, kDeviceMarkHeight);
    if (parentWidget()) {
        const int stripWidth = stripSeatWidth(parentWidget());
        // Keeps the proportions: on a strip with seats 128 wide, the combined mark of 150 by 28
        // becomes 128 by 23.
        if (stripWidth < kind.baseWidth) {
            markSize = QSize(stripWidth, int(float(stripWidth) / float(kind.baseWidth) *
                                             float(kDeviceMarkHeight)));
        }
    }
    if (!m_deviceMark)
        m_deviceMark = new QLabel(this);
    m_deviceMark->setFixedSize(markSize);
    const QString name = QLatin1String(kind.objectName);
    if (m_deviceMark->objectName() != name) {
        m_deviceMark->setObjectName(name);
        m_deviceMark->style()->unpolish(m_deviceMark);
        m_deviceMark->style()->polish(m_deviceMark);
    }
    centreIn(m_deviceMark, this);
    // The mark has its new picture and size but stays hidden behind the away mark. isHidden is
    // used because it reports the mark's own flag even when the seat itself is not on screen.
    if (m_afkIcon && !m_afkIcon->isHidden()) {
        m_deviceMark->hide();
        return;
    }
    m_deviceMark->show();
    m_deviceMark->raise();
}

// A negative team means no contest, 0 is the red team and any other value the blue one.
void PeerView::setPKGroupIcon(int team)
{
    if (team < 0) {
        m_pkIcon->hide();
    } else {
        m_pkIcon->updateName(team == 0 ? QStringLiteral("PeerViewPKRedIcon")
                                       : QStringLiteral("PeerViewPKBlueIcon"));
        m_pkIcon->show();
    }
    // The authorization marks share this corner and move down or up as the contest mark comes and
    // goes.
    adjustChildPositions();
}

// Praise and level.

void PeerView::SetPraiseCount(int count)
{
    if (m_teacher || !m_praiseView)
        return;
    m_praiseView->setPraiseCount(count);
}

void PeerView::SetPraised()
{
    if (m_praiseView)
        m_praiseView->setPraised();
}

void PeerView::SetPraiseEnabled(bool enabled)
{
    if (m_functionView)
        m_functionView->setFunctionButtonVisible(PeerFunctionView::GivePraisingButton, enabled);
}

void PeerView::SetAudioLevel(int level)
{
    m_volumeBar->SetValue(level);
}

// Layout of the marks.

void PeerView::updateNameWidth()
{
    const int width = qMax(0, this->width() - m_handupIcon->width() - kNameLeft);
    const QString name = QString::fromStdString(m_info.name);
    const QFontMetrics metrics(m_nameLabel->font());
    m_nameLabel->setText(metrics.elidedText(name, Qt::ElideRight, width));
    m_nameLabel->resize(width, m_nameLabel->sizeHint().height());
}

// Brings the marks and the popup in line with the whole stored state at once, where the
// single-state handlers touch just their own. With the stage bit set it leaves the video alone, as
// a frame must arrive first.
void PeerView::adjustControlsState()
{
    updateNameWidth();
    m_nameLabel->show();
    const bool mic = HasStateBit(m_info.state, UserStateBit::Mic);
    m_micOnIcon->setVisible(mic);
    m_volumeBar->setVisible(mic);
    m_micOffIcon->setVisible(!mic);
    if (IsStaff(m_info.role) || IsStudent(m_info.role)) {
        m_authorizeIcon->setVisible(HasStateBit(m_info.state, UserStateBit::Board));
        m_authorizePenIcon->setVisible(HasStateBit(m_info.state, UserStateBit::Pen));
    }
    if (m_functionView) {
        m_functionView->setStageButtonState(HasStateBit(m_info.state, UserStateBit::Stage));
        m_functionView->setMicrophoneButtonState(mic);
        m_functionView->setAuthorizeAllButtonState(HasStateBit(m_info.state, UserStateBit::Board));
        m_functionView->setAuthorizePenButtonState(HasStateBit(m_info.state, UserStateBit::Pen));
    }
    if (HasStateBit(m_info.state, UserStateBit::Stage)) {
        m_statusLabel->hide();
    } else {
        showStatus("IDS_NOT_ON_STAGE");
        showAvatarInsteadOfVideo();
    }
    adjustChildPositions();
}

// These marks are in no layout, so this must run after anything that changes the seat's size, a
// label's size or the contest mark's visibility.
void PeerView::adjustChildPositions()
{
    const int w = width();
    const int h = height();
    m_nameLabel->move(kNameLeft, h - m_nameLabel->height() - kMargin);
    m_handupIcon->move(w - m_handupIcon->width() - kMargin, h - m_handupIcon->height() - kMargin);
    // With the contest mark shown the authorization marks start at 22 + 10 = 32, otherwise at 5.
    const int markTop = m_pkIcon->isHidden() ? kMargin : m_pkIcon->height() + 10;
    m_authorizeIcon->move(w - m_authorizeIcon->width() - kMargin, markTop);
    m_authorizePenIcon->move(w - m_authorizePenIcon->width() - kMargin, markTop);
    m_micOnIcon->move(kMargin, h - m_micOnIcon->height() - kMargin);
    m_micOffIcon->move(kMargin, h - m_micOffIcon->height() - kMargin);
    m_pkIcon->move(w - m_pkIcon->width() - kMargin, kMargin);
    m_volumeBar->move(8, h - m_volumeBar->height() - 25);
    if (m_titleLabel)
        m_titleLabel->move(kMargin, kMargin);
    centreIn(m_statusLabel, this);
}

// Events.

bool PeerView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            onMousePressed(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseButtonRelease:
            onMouseReleased(static_cast<QMouseEvent *>(event));
            break;
        case QEvent::MouseMove:
            onMouseHoverMove(static_cast<QMouseEvent *>(event));
            break;
        default:
            break;
        }
    }
    return ScalableWidget::eventFilter(watched, event);
}

void PeerView::enterEvent(QEvent *event)
{
    // No popup during an animation: it is placed when shown and would not follow the moving seat.
    if (isInRoom() && m_functionView && !m_animation->aniStarted()) {
        m_functionView->show();
        m_functionView->raise();
    }
    ScalableWidget::enterEvent(event);
}

void PeerView::leaveEvent(QEvent *event)
{
    ScalableWidget::leaveEvent(event);
    if (m_functionView)
        m_functionView->hide();
    setCursor(Qt::ArrowCursor);
}

// Only the video is in the layout; the overlay, avatars, praise view and marks must be resized or
// centred by hand.
void PeerView::resizeEvent(QResizeEvent *event)
{
    m_overlay->resize(size());
    for (QFrame *avatar : {m_defaultAvatar, m_teacherLeaveAvatar}) {
        if (!avatar)
            continue;
        avatar->resize(size());
        centreIn(avatar, this);
    }
    if (m_praiseView)
        m_praiseView->resize(size());
    adjustChildPositions();
    setMiniScaledSize(realPeerViewBigSizeForCanvas());
    if (m_afkIcon)
        centreIn(m_afkIcon, this);
    if (m_deviceMark)
        centreIn(m_deviceMark, this);
    ScalableWidget::resizeEvent(event);
}

void PeerView::showEvent(QShowEvent *event)
{
    // A seat made after the away, device or contest news still shows them.
    PeerViewManager *manager = PeerViewManager::GetInstance();
    // Away state first, because showDeviceMark checks whether the away mark is up.
    setAFKState(manager->isAFKState(m_info.uid) ? kAway : 0);
    showDeviceMark(manager->peerViewDeviceAuthState(m_info.uid));
    if (m_pkIcon->isHidden())
        setPKGroupIcon(PKGroupMember::get()->groupToMemberUid(m_info.uid));
    updateNameWidth();
    ScalableWidget::showEvent(event);
}

// Popup, echo and own camera.

void PeerView::Adjust()
{
    if (m_functionView && m_functionView->parentWidget() != window()) {
        m_functionView->setParent(window());
        m_functionView->QWidget::hide();
    }
}

void PeerView::onReportEchoClicked()
{
    bridge()->ReportEcho(m_info.uid);
    ToastWidget::Display(this, text("IDS_ECHO_REPORTING"), 3000);
}

// Asks for a capture resolution that matches the displayed size, and only on the seat of the local
// user. Example: 239 by 179 on a canvas 1115 wide converts to 318 by 238, and rounding up to
// multiples of 4 gives 320 by 240. Without a canvas the size is only rounded.
void PeerView::changeResolutionRatio(const QSize &size)
{
    const UserConfig *user = UserConfig::Get();
    if (!user || size.width() < 0 || size.height() < 0 || m_info.uid != user->GetUid())
        return;
    int width = size.width();
    int height = size.height();
    const int canvas = canvasWidth();
    if (canvas >= 1) {
        width = size.width() * kReferenceCanvasWidth / canvas;
        height = width * 3 / 4;
    }
    width = roundUpTo4(width);
    height = roundUpTo4(height);
    qDebug() << "change ratio:" << width << height;
    Zontra::IZoneFrame *frame = bridge()->GetZoneFrameInterface();
    if (!frame)
        return;
    const int32_t rect[4] = {0, 0, width, height};
    frame->set_video_resolution(rect);
}

void PeerView::onScaled()
{
    changeResolutionRatio(size());
}

// Placement.

bool PeerView::movableRuleHolds() const
{
    return !m_hiding && isInRoom() && (m_direction == 0 || m_mode == ModeCanvas) &&
           bridge()->IsSelfTeacher();
}

void PeerView::applyMovableRule()
{
    SetMovable(movableRuleHolds());
}

// Sets what follows from being on the canvas or in the strip: size limit, name width, capture
// resolution and, on the teacher's client, the user's head state in the room. The movable rule
// comes last, as it depends on the new mode.
void PeerView::SetMode(Mode mode)
{
    m_mode = mode;
    if (mode == ModeCanvas || mode == ModeCameraView) {
        const QSize seatSize =
            mode == ModeCanvas ? realPeerViewBigSizeForCanvas() : realPeerViewNormalSize(window());
        setMaximumSize(seatSize);
        updateNameWidth();
        changeResolutionRatio(seatSize);
        if (bridge()->IsSelfTeacher())
            bridge()->SetUserHeadState(m_info.uid, mode == ModeCanvas);
        if (mode == ModeCanvas)
            m_lastMicState = m_info.state;
    }
    applyMovableRule();
}

void PeerView::fall()
{
    if (movableRuleHolds() && !m_animation->aniStarted() && m_mode == ModeCameraView) {
        // Emitted while the seat is still in strip mode, so listeners can deal with its slot
        // before fallInAreaPosition changes the mode.
        emit signal_dragged(this);
        fallInAreaPosition();
    }
}

// Switches to canvas mode, reserves the next free cell and animates to it at canvas size. A seat
// already on the canvas is refused, since it would otherwise take a second cell.
void PeerView::fallInAreaPosition()
{
    if (m_mode == ModeCanvas) {
        qInfo() << "UnReachable:"
                << "PeerView::fallInAreaPosition()";
        return;
    }
    SetMode(ModeCanvas);
    takeAreaPosition("fallInAreaPosition nextPos : ");
    const QPoint point = PeerViewArea::getInstance()->pointForPosition(m_areaPosition);
    m_animation->startFallAni(QRect(point, realPeerViewBigSizeForCanvas()));
}

// On arrival the teacher's client turns the user's microphone on, and the seat is pulled back
// inside its bounds.
void PeerView::onFallAniFinished()
{
    if (movableRuleHolds())
        bridge()->SetUserMicState(m_info.uid, true);
    move(getPosInBoundRect());
    emit signal_fallDone(this);
}

void PeerView::raiseToCameraView()
{
    qInfo() << "PeerView::raiseToCameraView :" << m_info.uid;
    if (m_mode != ModeCanvas)
        return;
    if (m_functionView)
        m_functionView->close();
    // Listeners must learn of the rise before the animation starts, so that they can still set its
    // end rectangle through setRaiseEndRect.
    emit signal_readyForRaise(this);
    returnAreaPosition();
    // Done while the mode is still canvas: with a vertical strip the movable rule would no longer
    // hold after the switch, and the microphone would stay as it was. The mode changes in
    // onRaiseAniFinished.
    setMicStateToLast();
    m_animation->stopAll();
    m_animation->startRaiseAni();
}

void PeerView::onRaiseAniFinished()
{
    SetMode(ModeCameraView);
    emit signal_raiseDone(this);
}

void PeerView::setRaiseEndRect(const QRect &rect)
{
    m_animation->setRaiseEndRect(rect);
}

// A saved state of 0 means there is nothing to restore, and the microphone is left alone.
void PeerView::setMicStateToLast()
{
    const bool rule = movableRuleHolds();
    if (rule && m_lastMicState != 0) {
        bridge()->SetUserMicState(m_info.uid, HasStateBit(m_lastMicState, UserStateBit::Mic));
        return;
    }
    qInfo() << "setMicStateToLast failed" << (rule ? "true" : "false") << m_lastMicState;
}

void PeerView::setStageMicState()
{
    if (movableRuleHolds())
        bridge()->SetUserMicState(m_info.uid, true);
}

void PeerView::takeAreaPosition(const char *what)
{
    // Gives back the cell held so far, so a seat reserves at most one.
    returnAreaPosition();
    m_areaPosition = PeerViewArea::getInstance()->nextPosition();
    m_holdsCell = true;
    qDebug().nospace() << what << "row :" << m_areaPosition.row
                       << " col :" << m_areaPosition.column;
}

// The flag makes repeated calls harmless: a cell goes back to the area once per reservation.
void PeerView::returnAreaPosition()
{
    if (!m_holdsCell)
        return;
    m_holdsCell = false;
    PeerViewArea::getInstance()->addPosition(m_areaPosition);
}

// Takes over a geometry given from outside. A canvas seat just moves and, if the size differs,
// adapts its resolution; a strip seat first becomes a canvas seat and reserves a cell, although it
// moves to the given rectangle and not to the cell.
void PeerView::moveToSyncGeometry(const QRect &rect)
{
    if (geometry() == rect)
        return;
    if (m_mode == ModeCanvas) {
        if (rect.size() != size())
            changeResolutionRatio(rect.size());
    } else {
        SetMode(ModeCanvas);
        resize(realPeerViewBigSizeForCanvas());
        takeAreaPosition("moveToSyncPos nextPos : ");
    }
    // The maximum size would clamp the animation, so it is raised first when the target is larger
    // both ways.
    if (rect.width() > width() && rect.height() > height())
        setMaximumSize(rect.size());
    m_animation->stopAll();
    m_animation->startMoveAni(rect);
}

void PeerView::setParentToTopLevel()
{
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    QWidget *top = parent->window();
    if (parent != top) {
        // Measured before the parent changes, so the seat stays at the same place on screen.
        // Reparenting hides a widget, hence the show() below.
        const QPoint at = mapTo(top, QPoint(0, 0));
        setParent(top);
        move(at);
    }
    show();
    if (ClassroomWindow::GetCurrentClassroom())
        SetEventedBound(PeerViewArea::canvasTopInWindow());
    SetBoundRect(QRect(QPoint(0, 0), top->size()));
}

// Moves the seat to another parent at the same screen position, limited to the parent's width: at
// x = 900, a seat 239 wide in a parent 1000 wide goes to 761. The vertical position is kept.
void PeerView::setParentToWidget(QWidget *widget)
{
    if (!parentWidget() || !widget)
        return;
    QPoint at = widget->mapFromGlobal(mapToGlobal(QPoint(0, 0)));
    if (parentWidget() != widget)
        setParent(widget);
    if (at.x() < 0)
        at.setX(0);
    else if (at.x() + width() > widget->width())
        at.setX(widget->width() - width());
    move(at);
    show();
    SetBoundRect(QRect(QPoint(0, 0), widget->size()));
    SetEventedBound(0);
}

void PeerView::onCanvasRectChanged(const QRect &rect)
{
    SetBoundRect(rect);
}

// Corrects an overhang on the right and at the bottom: in bounds of 1115 by 700, a seat of 239 by
// 179 at (950, 600) goes to (876, 521). Bounds without a width leave the position unchanged.
QPoint PeerView::getPosInBoundRect() const
{
    const QSize bound = boundRect().size();
    if (bound.width() <= 0)
        return pos();
    QPoint at = pos();
    if (at.x() + width() > bound.width())
        at.setX(bound.width() - width());
    if (at.y() + height() > bound.height())
        at.setY(bound.height() - height());
    return at;
}

namespace {

// A default-constructed QSize is -1 by -1, so this also catches sizes that were not set.
bool anyNegative(std::initializer_list<QSize> sizes)
{
    return std::any_of(sizes.begin(), sizes.end(),
                       [](const QSize &size) { return size.width() < 0 || size.height() < 0; });
}

} // namespace

void PeerView::adjustCanvasSize(const QSize &newSize, const QSize &oldSize)
{
    // A canvas that had no width gives no ratio to scale by.
    if (anyNegative({size(), newSize, oldSize}) || oldSize.width() == 0)
        return;
    // Only the width follows the canvas, and the height is derived from it: 239 wide on a canvas
    // growing from 1115 to 1487 becomes 318 by 238. The maximum is set before the resize, which it
    // would otherwise limit.
    const QSize scaled = fourThree(width() * newSize.width() / oldSize.width());
    setMaximumSize(scaled);
    resize(scaled);
}

void PeerView::adjustCanvasPosition(const QSize &newSize, const QSize &oldSize)
{
    if (m_mode != ModeCanvas || anyNegative({newSize, oldSize}) || oldSize.width() == 0 ||
        oldSize.height() == 0) {
        return;
    }
    // Rounds to the nearest pixel instead of cutting off: x = 100 on a canvas growing from 1115 to
    // 1487 is 133.36 and becomes 133.
    const auto scaled = [](int value, int to, int from) {
        return int(std::floor(double(value) * to / from + 0.5));
    };
    move(scaled(x(), newSize.width(), oldSize.width()),
         scaled(y(), newSize.height(), oldSize.height()));
}

// Adapts a seat to the strip's turn; 1 is vertical. The direction is stored before the movable
// rule is applied, because the rule fixes strip seats while the strip is vertical.
void PeerView::onDirectionChanged(int direction, int bound)
{
    if (direction == m_direction)
        return;
    const bool vertical = direction == 1;
    SetEventMode(vertical ? EventSilent : EventReport);
    if (m_functionView)
        m_functionView->setVertical(vertical);
    setYBoundCheckEnabled(vertical || m_mode == ModeCameraView);
    m_direction = direction;
    SetEventedBound(bound);
    applyMovableRule();
}

void PeerView::startAppear()
{
    m_animation->startAppearedAni();
}

void PeerView::startHide()
{
    // From here on movableRuleHolds is false, so a state change during the fade cannot make the
    // seat draggable again.
    m_hiding = true;
    SetMovable(false);
    m_animation->startHideAni();
}

void PeerView::leaveParent()
{
    // A seat that goes while it falls or rises must not arrive anywhere afterwards.
    m_animation->stopAll();
    SetMovable(false);
    // Emitted before the parent is dropped, so listeners still find the seat where it was.
    emit removed();
    setParent(nullptr);
    if (m_functionView)
        m_functionView->close();
}

void PeerView::onHideAniFinished()
{
    leaveParent();
    deleteLater();
}

// Leaves at once, without the fade, and returns its cell. The deletion waits for the event loop,
// because the call may come from one of the seat's own signals.
void PeerView::destroySelf()
{
    m_hiding = true;
    leaveParent();
    returnAreaPosition();
    deleteLater();
}

// Mouse.

void PeerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Lifts the seat above its siblings before a drag, so it does not slide beneath them.
    if (movableRuleHolds())
        raise();
    ScalableWidget::mousePressEvent(event);
}

void PeerView::mouseMoveEvent(QMouseEvent *event)
{
    if (!movableRuleHolds() || m_animation->aniStarted() || !(event->buttons() & Qt::LeftButton))
        return;
    // A seat being moved keeps its user where the teacher puts it, out of the rotation.
    bridge()->LockUserForRotate(m_info.uid);
    // Sent on every move of a drag and before the base class moves the widget, so listeners must
    // tolerate repeats and can take the seat out of the strip first.
    emit signal_dragged(this);
    if (m_functionView)
        m_functionView->close();
    ScalableWidget::mouseMoveEvent(event);
}

void PeerView::mouseReleaseEvent(QMouseEvent *event)
{
    ScalableWidget::mouseReleaseEvent(event);
    // The mode is read after the base class has handled the release. Only a seat still in a
    // horizontal strip returns to the rotation; one on the canvas stays locked.
    if (bridge()->IsSelfTeacher() && isInRoom() && m_direction != 1 && m_mode == ModeCameraView)
        bridge()->UnlockUserForRotate(m_info.uid);
}

// Toggles between strip and canvas. Double clicks during an animation are ignored, so a move is
// not reversed halfway.
void PeerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !movableRuleHolds() || m_animation->aniStarted())
        return;
    if (m_mode == ModeCameraView) {
        emit signal_dragged(this);
        fallInAreaPosition();
    } else {
        raiseToCameraView();
    }
}

// Ends a drag out of the strip. A seat already on the canvas returns early and keeps its cell.
void PeerView::onMoveOut()
{
    if (m_mode == ModeCanvas)
        return;
    SetMode(ModeCanvas);
    takeAreaPosition("onMoveOut nextPos : ");
    // The seat stays where it was dropped; the cell is only reserved.
    m_animation->startFallAni(QRect(pos(), realPeerViewBigSizeForCanvas()));
}

// Ends a drag back into the strip: the cell is freed, the mode and the earlier microphone setting
// return, and the signal lets the strip put the seat back in its slot.
void PeerView::onMoveIn()
{
    returnAreaPosition();
    SetMode(ModeCameraView);
    setMicStateToLast();
    emit signal_restorePos(this);
}

void PeerView::onCrossUpBound()
{
    // A canvas seat dragged above the canvas goes to the window, so it can reach the strip.
    if (m_mode == ModeCanvas && parentWidget() && parentWidget() != window())
        setParentToTopLevel();
}

// The base class's own condition must hold too; on top of it, only the teacher can resize, and
// only seats on the canvas.
bool PeerView::isShouldScale() const
{
    return ScalableWidget::isShouldScale() && isShouldShowSizeCursor();
}

bool PeerView::isShouldShowSizeCursor() const
{
    return bridge()->IsSelfTeacher() && isInRoom() && m_mode == ModeCanvas;
}

void PeerView::onMouseHoverMove(QMouseEvent *event)
{
    // On the canvas the base class picks the cursor for resizing; in the strip the cursor just
    // tells whether the seat can be dragged.
    if (isShouldShowSizeCursor()) {
        ScalableWidget::onMouseHoverMove(event);
        return;
    }
    setCursor(movableRuleHolds() ? Qt::SizeAllCursor : Qt::ArrowCursor);
}

} // namespace LS
