/*
 * Builds and runs the window of a class, live or replayed, and holds the one pointer by which
 * other code finds it. EnterRoom creates the window or reuses the open one; EnterRoomImpl then
 * starts a replay or asks the real-time library to connect, and the result comes back through the
 * ZoneFrameWrapper bridge to OnConnectNotify. Title bar, camera strip and canvas share one column,
 * and the strip can be lent out, so code here has to allow for a null strip. A plain hosting form
 * of the window has no title bar, canvas or helpers, and m_composed tells the two apart. Closing
 * leaves the room before the closing signals go out, and the destructor then resets the shared
 * board and seat state.
 */
#include "ClassroomWindow.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardShapeFactory.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Camera/CameraView.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewArea.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PeerPraiseView.h"
#include "ClassroomWindow/Canvas/CanvasBGView.h"
#include "ClassroomWindow/Canvas/CanvasView.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsManager.h"
#include "ClassroomWindow/Canvas/Gadgets/PKGroupMember.h"
#include "ClassroomWindow/Canvas/MM/MMMaskLayer.h"
#include "ClassroomWindow/ClassroomMonitor.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "ClassroomWindow/ClassroomWndTitlebar.h"
#include "ClassroomWindow/DeviceDetect/DeviceSeletionWidget.h"
#include "ClassroomWindow/SuperSwineMan.h"
#include "Common/CustomMsgBox.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Course/CourseHttpHelper.h"
#include "Http/Course/CourseRequest.h"
#include "Http/Course/CourseResponse.h"
#include "Http/Gadget/GadgetHttpHelper.h"
#include "UserConfig.h"
#include "WebSocket/Job/WebSocketJobDispatcher.h"

#include "Base/LocaleText.h"
#include "Base/log/Log.h"

#include "IZoneFrame.h"
#include "SystemInfo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDebug>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmapCache>
#include <QScreen>
#include <QVBoxLayout>

namespace LS {
namespace {

// Only the ratio of these two matters here: sizeFor uses them to give the canvas a 16:9 shape. It
// multiplies before it divides, so the integer arithmetic loses less than one pixel.
constexpr int kStandardWidth = 19200;
constexpr int kStandardHeight = 10800;
constexpr int kToastMs = 3000;
constexpr int kReconnectToastMs = 1000;
const QSize kNetworkLabelSize(190, 38);
const QSize kAITestBoxSize(200, 25);

} // namespace

// Set by both constructors and cleared by closeEvent or the destructor. It does not own the
// window.
ClassroomWindow *ClassroomWindow::s_current = nullptr;

// The hosting form creates no children and leaves m_composed false, so title bar, canvas, course
// helper and monitor stay null. Handlers that can run in this form test for that before they touch
// those parts.
ClassroomWindow::ClassroomWindow(QWidget *parent) : MovableFramelessDlg(parent)
{
    s_current = this;
    m_bridge = ZoneFrameWrapper::GetInstance();
    m_zoneFrame = m_bridge->GetZoneFrameInterface();
    // Without a canvas this passes an invalid QSize of (-1, -1), not a zero size.
    PeerViewArea::getInstance()->reset(getCanvasViewSize());
}

// The order of the steps matters. The course helper must exist before InitConnects, which connects
// to it, and InitUI must run before it too, since it uses the title bar and canvas pointers
// without a test. InitSize comes after the parts are built because it reads the heights of the
// title bar and the strip.
ClassroomWindow::ClassroomWindow(ClassMode mode, QWidget *parent)
    : MovableFramelessDlg(parent), m_classMode(mode), m_composed(true)
{
    s_current = this;
    m_courseHelper = new CourseHttpHelper(this);
    m_monitor = new ClassroomMonitor(this);
    setWindowTitle(text("IDS_APP_NAME"));
    m_bridge = ZoneFrameWrapper::GetInstance();
    m_zoneFrame = m_bridge->GetZoneFrameInterface();

    InitUI();
    InitAITestComboBox();
    InitConnects();
    if (m_classMode == ClassModeReplay)
        InitReplay();
    else
        InitPen();
    InitSize();
    PeerViewArea::getInstance()->reset(QSize(0, 0));
}

ClassroomWindow::~ClassroomWindow()
{
    // The canvas reports its controls hiding while the children go, after this window has
    // stopped being one.
    if (m_canvasBG)
        disconnect(m_canvasBG, nullptr, this, nullptr);
    // The pen kit stops calling before the canvas it writes on goes.
    ShutDownPen();
    // These stores are process-wide and outlive the window, so they are emptied here to keep
    // boards, seats and groups of this class out of the next one. QPixmapCache is shared by the
    // whole application, so clearing it also drops pixmaps cached by other windows.
    if (m_composed) {
        QPixmapCache::clear();
        PKGroupMember::get()->clear();
        PeerViewManager::Destroy();
        GadgetsManager::getInstance()->reset();
        BoardGlobalData::getInstance()->reset();
        BoardViewManager::getInstance()->reset();
        BoardShapeFactory::reset();
    } else {
        // The board settings, id blocks and the registry of boards end with the class.
        BoardGlobalData::getInstance()->reset();
        BoardViewManager::getInstance()->reset();
        // The seats and teams of this class end with it.
        PeerViewManager::Destroy();
        PKGroupMember::get()->clear();
    }
    // A newer window may already have made itself current; its pointer must survive the end of
    // this one.
    if (s_current == this)
        s_current = nullptr;
}

// ---- Static access ----

bool ClassroomWindow::EnterRoom(const CourseInfo &course, const QString &roomData, bool replay)
{
    // With a window open, the request is a new room entry on it and `replay` is not looked at: the
    // mode is a const member fixed at construction.
    if (s_current) {
        s_current->EnterRoomImpl(course, roomData);
        return true;
    }
    auto *window = new ClassroomWindow(replay ? ClassModeReplay : ClassModeLive, nullptr);
    s_current = window;
    // The window has no parent and nobody here deletes it, so Qt does so once a close has been
    // accepted.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->EnterRoomImpl(course, roomData);
    window->show();
    window->activateWindow();
    // Passes the address of the static pointer, not the window, so the receiver works on the
    // pointer itself.
    ClassroomWindowNotifier::getInstance()->onClassroomWindowChanged(&s_current);
    return true;
}

bool ClassroomWindow::IsInRoom()
{
    return s_current != nullptr;
}

ClassroomWindow *ClassroomWindow::GetCurrentClassroom()
{
    return s_current;
}

quint32 ClassroomWindow::GetCurrRoomId() const
{
    return m_zoneFrame ? m_zoneFrame->get_room_id() : 0;
}

void ClassroomWindow::UpdateCourseInfo(const CourseInfo &course)
{
    // The canvas is told first, while m_courseInfo still holds the former record.
    if (m_canvasView)
        m_canvasView->UpdateCourseInfo(course);
    m_courseInfo = course;
}

// ---- Composition ----

void ClassroomWindow::InitUI()
{
    setObjectName(QStringLiteral("ClassroomWindow"));
    setWindowIcon(QIcon(QStringLiteral(":/Icon/logo.ico")));

    // The window's own layout holds just this frame, and the frame holds the column with the
    // visible parts. That leaves one painted background behind title bar, strip and canvas.
    m_backFrame = new QFrame(this);
    m_backFrame->setObjectName(QStringLiteral("ClassroomBackFrame"));
    m_backFrame->setStyleSheet(
        QStringLiteral("QFrame#ClassroomBackFrame{background-color:#2B3A53;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_backFrame);

    m_column = new QVBoxLayout(m_backFrame);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    m_titleBar = new ClassroomWndTitlebar(m_classMode, this);
    m_titleBar->SetState(ClassroomWndTitlebar::Windowed);
    m_column->addWidget(m_titleBar);
    // Must follow the title bar: insertCameraView picks its index by whether m_titleBar is set and
    // what the column already holds.
    createCameraView();
    m_canvasBG = new CanvasBGView(m_classMode, m_backFrame);
    // The stretch of 1 gives the canvas the height that title bar and strip leave over.
    m_column->addWidget(m_canvasBG, 1);
    m_canvasView = m_canvasBG->GetCanvasView();

    m_deviceWidget = new DeviceSeletionWidget(this);
    m_deviceWidget->hide();
}

void ClassroomWindow::InitAITestComboBox()
{
    // Without any directories the box is not created, so m_aiTestBox stays null and resizeEvent
    // skips it.
    const QStringList directories = BoardGlobalData::getInstance()->getAITestDirectoryList();
    if (directories.isEmpty())
        return;
    m_aiTestBox = new QComboBox(this);
    m_aiTestBox->setFixedSize(kAITestBoxSize);
    // Filled before the connection is made, so the automatic selection of the first entry does not
    // reach setAITestDirectory; a later change of the choice does.
    m_aiTestBox->addItems(directories);
    connect(m_aiTestBox, &QComboBox::currentTextChanged, this, [](const QString &directory) {
        BoardGlobalData::getInstance()->setAITestDirectory(directory);
    });
}

void ClassroomWindow::InitReplay()
{
    // The mask is a direct child of the window and in no layout, so it floats over the column and
    // needs placing by hand.
    m_replayMask = new MMMaskLayer(false, this);
    m_replayMask->SetEndTip(text("IDS_CLASS_REPLAY_OVER"));
    connect(m_replayMask, &MMMaskLayer::signal_play, this,
            &ClassroomWindow::OnReplayMaskPlayClicked);
    connect(m_replayMask, &MMMaskLayer::signal_pause, this,
            &ClassroomWindow::OnReplayMaskPauseClicked);
    connect(m_replayMask, &MMMaskLayer::signal_posChanged, this,
            &ClassroomWindow::OnReplayMaskPosChanged);
    m_replayMask->hide();
    InitReplayRecord();
}

// Height leads, with 20 pixels kept free; if the width then does not fit, width leads instead.
// With bars of 160 in 1920x1040, h is 1020 and w is 860 * 16 / 9 = 1528, placed at (196, 10). In
// 1080x1920, h is 1900 and w would be 3093, so w becomes 1060 and h 596 + 160 = 756, placed at
// (10, 582). The bars are left out of the ratio because it applies to the canvas alone.
QRect ClassroomWindow::sizeFor(const QRect &available, int titleBarHeight, int cameraHeight)
{
    const int bars = titleBarHeight + cameraHeight;
    int h = available.height() - 20;
    int w = (h - bars) * kStandardWidth / kStandardHeight;
    if (w > available.width()) {
        w = available.width() - 20;
        h = w * kStandardHeight / kStandardWidth + bars;
    }
    return QRect(available.x() + (available.width() - w) / 2,
                 available.y() + (available.height() - h) / 2, w, h);
}

void ClassroomWindow::InitSize()
{
    // Falls back to the primary screen; with no screen at all the window keeps the size and place
    // it has.
    QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return;
    const QRect place = sizeFor(shown->availableGeometry(), m_titleBar ? m_titleBar->height() : 0,
                                m_cameraView ? m_cameraView->height() : 0);
    resize(place.size());
    move(place.topLeft());
}

QSize ClassroomWindow::getCanvasViewSize() const
{
    return m_canvasView ? m_canvasView->size() : QSize();
}

QPoint ClassroomWindow::getCanvasViewPos() const
{
    return m_canvasView ? m_canvasView->pos() : QPoint();
}

QSize ClassroomWindow::getTitleBarSize() const
{
    return m_titleBar ? m_titleBar->size() : QSize(-1, -1);
}

// In a class window this returns the column InitUI made inside the back frame. The hosting form
// has none until it first needs one, and then the column is laid directly on the window.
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
    const int underTitleBar = m_titleBar ? 1 : 0;
    // The index is capped by the number of items: with a title bar it is 1, but in a still empty
    // column it becomes 0. Adding to a layout also reparents the strip to the widget that the
    // layout belongs to.
    column->insertWidget(qMin(underTitleBar, column->count()), m_cameraView);
}

void ClassroomWindow::createCameraView()
{
    // A second call while the strip is in place does nothing, so callers may ask for it freely.
    if (m_cameraView)
        return;
    m_cameraView = new CameraView(this);
    insertCameraView();
    connectCameraView();
}

// Runs once per strip. Lending it out does not cut these connections, so ReturnCameraView has no
// need to make them again, and the unique type turns a repeated call into a no-op.
void ClassroomWindow::connectCameraView()
{
    connect(m_cameraView, &CameraView::signal_peerViewForward, this,
            &ClassroomWindow::onPeerViewForward, Qt::UniqueConnection);
    connect(m_cameraView, &CameraView::signal_peerViewDirectMove, this,
            &ClassroomWindow::onPeerViewDirectMove, Qt::UniqueConnection);
    connect(m_cameraView, &CameraView::signal_userPraisedChanged, this,
            &ClassroomWindow::signal_userPraiseCountChanged, Qt::UniqueConnection);
}

CameraView *ClassroomWindow::TakeCameraView()
{
    CameraView *view = m_cameraView;
    if (!view)
        return nullptr;
    // Cleared before the strip is detached, so from here on getCameraViewSize answers (-1, -1) and
    // GetCurrOnStageUsers an empty list.
    m_cameraView = nullptr;
    columnLayout()->removeWidget(view);
    // Without a parent the strip is no longer deleted with this window; the caller is responsible
    // for it until ReturnCameraView. A null result means there was no strip to lend.
    view->setParent(nullptr);
    return view;
}

void ClassroomWindow::ReturnCameraView(CameraView *view)
{
    if (!view)
        return;
    m_cameraView = view;
    view->setParent(this);
    // The borrower may have turned the strip, so it is made horizontal and resized before it goes
    // back into the column.
    view->SetDirection(CameraView::Horizontal);
    view->AdjustSize();
    insertCameraView();
    // setParent hides a widget, so the strip has to be shown again explicitly.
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
    if (m_canvasView && view)
        m_canvasView->reservePeerView(view, false);
}

void ClassroomWindow::onPeerViewDirectMove(PeerView *view, const QRect &geometry)
{
    if (m_canvasView && view)
        m_canvasView->onPeerViewDirectMove(view, geometry);
}

void ClassroomWindow::showNetworkStateLabel()
{
    if (!m_titleBar)
        return;
    const QPoint iconPos = m_titleBar->NetStatusIconPositionToParent();
    const QSize iconSize = m_titleBar->NetStatusIconSize();
    // An icon without a size, or at exactly (0, 0), counts as not placed yet, and no label is
    // shown or created then.
    if (iconSize.width() < 1 || iconSize.height() < 1 || iconPos.isNull())
        return;
    if (!m_networkLabel) {
        m_networkLabel = new QLabel(this);
        m_networkLabel->setObjectName(QStringLiteral("ClassroomWindowNetworkState"));
        m_networkLabel->setFixedSize(kNetworkLabelSize);
    }
    // Centres the label under the icon. For an icon 24 wide and 24 high at (900, 8), x is 900 + 12
    // - 95 = 817 and y is 32.
    m_networkLabel->move(iconPos.x() + iconSize.width() / 2 - m_networkLabel->width() / 2,
                         iconPos.y() + iconSize.height());
    // The label is in no layout, so it must be raised above siblings that were created later.
    m_networkLabel->raise();
    m_networkLabel->show();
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

// ---- Window states ----

void ClassroomWindow::OnTitleBarMinimizeClicked()
{
    if (m_windowState == StateFullScreen)
        return;
    MovableFramelessDlg::showMinimized();
}

void ClassroomWindow::OnTitleBarMaximizeClicked()
{
    // The maximize button toggles between full screen and the normal window; there is no separate
    // maximized state.
    if (m_windowState == StateNormal)
        EnterFullScreen();
    else
        RestoreNormalWindow();
}

void ClassroomWindow::EnterFullScreen()
{
    if (m_windowState == StateFullScreen)
        return;
    // Set before the parts are told, so code that asks GetWindowState during the calls below
    // already gets StateFullScreen.
    m_windowState = StateFullScreen;
    if (m_titleBar)
        m_titleBar->SetState(ClassroomWndTitlebar::FullScreen);
    if (m_canvasBG)
        m_canvasBG->OnEnterFullScreen();
    if (m_canvasView)
        m_canvasView->EnterFullScreenMode();
    SetMovable(false);
    showFullScreen();
    emit signal_enterFullScreen();
}

// Puts the parts back into their windowed layout but leaves m_windowState, movability and Qt's own
// window state alone. RestoreNormalWindow calls this first and then resets those three, so it is
// the one to use for a full return.
void ClassroomWindow::LeaveFullScreen()
{
    if (m_windowState != StateFullScreen)
        return;
    if (m_titleBar) {
        m_titleBar->SetState(ClassroomWndTitlebar::Windowed);
        // The title bar must be back at index 0 before the strip goes in, because insertCameraView
        // counts on it being there and takes index 1. A strip that is lent out is null here and is
        // skipped.
        columnLayout()->insertWidget(0, m_titleBar);
    }
    if (m_cameraView) {
        m_cameraView->SetDirection(CameraView::Horizontal);
        m_cameraView->AdjustSize();
        m_cameraView->show();
        insertCameraView();
    }
    if (m_canvasBG)
        m_canvasBG->OnLeaveFullScreen();
    if (m_canvasView)
        m_canvasView->LeaveFullScreenMode();
    emit signal_leaveFullScreen();
}

void ClassroomWindow::RestoreNormalWindow()
{
    LeaveFullScreen();
    // Must come before showNormal. That call causes a WindowStateChange, and changeEvent would
    // enter this method again if the state still differed from StateNormal.
    m_windowState = StateNormal;
    SetMouseDown(false);
    SetMovable(true);
    showNormal();
    emit signal_restoreNormalWindow();
}

void ClassroomWindow::changeEvent(QEvent *event)
{
    // Catches a full screen that ended without the title bar button, for instance through the
    // system. Minimizing is excluded, so a minimized full-screen window keeps its full-screen
    // layout for when it comes back.
    if (event->type() == QEvent::WindowStateChange &&
        !(windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)) &&
        m_windowState != StateNormal) {
        RestoreNormalWindow();
        AdjustReplayPanelsPos();
        if (m_canvasView)
            m_canvasView->UpdateToolbarStateByState();
    }
    MovableFramelessDlg::changeEvent(event);
}

void ClassroomWindow::resizeEvent(QResizeEvent *event)
{
    // The replay panels and the test box are in no layout, so each resize has to place them again.
    if (m_composed)
        AdjustReplayPanelsPos();
    MovableFramelessDlg::resizeEvent(event);
    placeRebuildMask();
    if (m_aiTestBox)
        m_aiTestBox->move((width() - m_aiTestBox->width()) / 2, 0);
}

void ClassroomWindow::keyReleaseEvent(QKeyEvent *event)
{
    // Holding Space down produces auto-repeated releases; ignoring them makes one press toggle the
    // replay once. Accepting the event and returning keeps it from the base class.
    if (m_classMode == ClassModeReplay && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        ResumeOrPauseReplay();
        event->accept();
        return;
    }
    MovableFramelessDlg::keyReleaseEvent(event);
}

void ClassroomWindow::showEvent(QShowEvent *event)
{
    if (!m_composed) {
        MovableFramelessDlg::showEvent(event);
        return;
    }
    // The window placed itself in InitSize; the dialog's centring is not wanted.
    const bool first = m_firstShow;
    // Cleared after its value was copied, since the base call comes before the value is used.
    m_firstShow = false;
    QDialog::showEvent(event);
    // Show events also arrive after the first one, for instance when the window comes back from
    // being minimized; those must not start another pen search. A replay needs no pen.
    if (first && m_classMode == ClassModeLive)
        SearchBlePen(true);
}

void ClassroomWindow::OnDevSelectClicked(QPoint btnPos, QSize size)
{
    if (!m_deviceWidget)
        return;
    // The button position is relative to this window and is converted to screen coordinates. The
    // left shift by arrowLeftSpacing lines the widget's arrow up with the button position, and the
    // top sits 7 pixels below the button: screen y 60 and height 30 give 97.
    const QPoint global = mapToGlobal(btnPos);
    m_deviceWidget->move(global.x() - m_deviceWidget->arrowLeftSpacing(),
                         global.y() + size.height() + 7);
    m_deviceWidget->show();
    m_deviceWidget->raise();
}

// ---- Room entry ----

void ClassroomWindow::ConstructConnectRoomInfo(const CourseInfo &course,
                                               const QString &roomData,
                                               Zontra::ConnectRoomInfo &info) const
{
    // The user settings may be missing. Then the uid is 0 and the nickname empty; with settings
    // but an empty nickname, the account name is used.
    const UserConfig *user = UserConfig::Get();
    info.uid = user ? user->GetUid() : 0;
    info.room_id = course.room_id;
    info.course_id = course.course_id.toStdString();
    info.course_name = course.course_name.toStdString();
    info.room_data = roomData.toStdString();
    QString nick = user ? user->GetNickName() : QString();
    if (nick.isEmpty() && user)
        nick = user->GetAccount();
    info.nick_name = nick.toStdString();
    info.flag = true;
}

// Runs for a new window and again for one already open, so the titles and the canvas course are
// set anew each time. A replay takes its own branch and returns before any connection to a live
// room is asked for.
void ClassroomWindow::EnterRoomImpl(const CourseInfo &course, const QString &roomData)
{
    m_courseInfo = course;
    Log::GetInstance()->SetOrderId(course.course_id);

    if (m_classMode == ClassModeReplay) {
        const QString title =
            course.course_name + QStringLiteral(" - ") + text("IDS_COURSE_REPLAY");
        if (m_titleBar)
            m_titleBar->SetTitle(title);
        setWindowTitle(title);
        if (m_canvasView)
            m_canvasView->SetCourseInfo(course);
        EnterReplayFromCache(course);
        return;
    }

    if (m_titleBar) {
        // A course of classmode 2 shows its invitation code behind the name, filled into the
        // placeholder of the translated text. The window title set below stays the plain name.
        m_titleBar->SetTitle(
            course.classmode == 2
                ? course.course_name +
                      text("IDS_CLASSROOM_INVITE_CODE_TITLE").arg(course.invitationCode)
                : course.course_name);
    }
    setWindowTitle(course.course_name);
    if (m_canvasView)
        m_canvasView->SetCourseInfo(course);

    Zontra::ConnectRoomInfo info;
    ConstructConnectRoomInfo(course, roomData, info);
    // A result of 0 only means that connecting has begun; success or failure follows in
    // OnConnectNotify. A missing library counts as -1 and so takes the same failure path, which
    // ends in a box that closes the window.
    const int started = m_zoneFrame ? m_zoneFrame->connect_room(info) : -1;
    if (started != 0) {
        qWarning() << "connect room refused:" << started;
        if (m_zoneFrame)
            m_zoneFrame->leave_room();
        showClassEndingBox(text("IDS_TIP"), text("IDS_ENTER_CLASSROOM_FAILED"));
    }

    if (course.isallowgood) {
        // This request gets a helper of its own, which deletes itself after either the reply or
        // the network error. Both counters go to zero first, so numbers from an earlier class do
        // not show while the reply is on its way.
        auto *praise = new CourseHttpHelper(this);
        PeerPraiseView::setTotalPraiseCount(0);
        PeerPraiseView::setCurrentPraiseCount(0);
        connect(praise, &CourseHttpHelper::getPraiseReply, this,
                [this, praise](QSharedPointer<GetPraiseResponse> response) {
                    // The strip may be lent out when the reply arrives, and the counts are then
                    // dropped. The raw pointer is valid only during this call, as long as the
                    // shared response lives.
                    if (m_cameraView && response)
                        m_cameraView->SetPraiseResponse(response.data());
                    praise->deleteLater();
                });
        connect(praise, &CourseHttpHelper::getPraiseNetError, praise, &QObject::deleteLater);
        GetPraiseRequest request;
        request.course_id = course.course_id;
        praise->getPraiseRequest(request);
    }
}

// A box whose confirmation closes the window: the class cannot go on.
void ClassroomWindow::showClassEndingBox(const QString &title, const QString &message)
{
    CustomMsgBox::InformationWithShow(
        this, title, message, [this] { close(); }, {}, CustomMsgBox::ConfirmBtn);
}

// Uses title bar, canvas background and course helper without testing them, so it belongs to the
// class window only and must follow InitUI.
void ClassroomWindow::InitConnects()
{
    connect(m_courseHelper, &CourseHttpHelper::setCourseDoneNetError, this,
            &ClassroomWindow::slotEndClassNetError);
    // A successful request to end the class needs no action at this point; only its failure is
    // shown to the user.
    connect(m_courseHelper, &CourseHttpHelper::setCourseDoneReply, this, [] {});
    connect(m_courseHelper, &CourseHttpHelper::reportEchoReply, this, [] {});
    connect(m_courseHelper, &CourseHttpHelper::reportEchoNetError, this, [] {});
    connect(WebSocketJobDispatcher::getInstance(), &WebSocketJobDispatcher::forceLogoutNotify, this,
            &ClassroomWindow::slotForceLogout);

    connect(m_titleBar, &ClassroomWndTitlebar::signal_minimizeClicked, this,
            &ClassroomWindow::OnTitleBarMinimizeClicked);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_maximizeClicked, this,
            &ClassroomWindow::OnTitleBarMaximizeClicked);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_closeClicked, this, &QWidget::close);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_devSelectClicked, this,
            &ClassroomWindow::OnDevSelectClicked);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_endClassClicked, this,
            &ClassroomWindow::OnEndClassClicked);
    connect(m_canvasBG, &CanvasBGView::signal_canvasPosChanged, this,
            &ClassroomWindow::OnCanvasPosChanged);

    InitRoomConnects();
    InitReplayConnects();
    InitEventConnects();
}

// The room notices this window handles itself.
void ClassroomWindow::InitRoomConnects()
{
    ZoneFrameWrapper *bridge = m_bridge;
    connect(bridge, &ZoneFrameWrapper::signal_on_connect_notify, this,
            &ClassroomWindow::OnConnectNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_reconnect_notify, this,
            &ClassroomWindow::OnReconnectNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_local_user_add, this,
            &ClassroomWindow::OnAddLocalUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_remote_user_add, this,
            &ClassroomWindow::OnAddRemoteUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_del_user, this, &ClassroomWindow::OnDelUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_open_local_mic_notify, this,
            &ClassroomWindow::OnOpenLocalMicNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_close_local_mic_notify, this,
            &ClassroomWindow::OnCloseLocalMicNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_open_remote_mic_notify, this,
            &ClassroomWindow::OnOpenRemoteMicNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_close_remote_mic_notify, this,
            &ClassroomWindow::OnCloseRemoteMicNotify);
    connect(bridge, &ZoneFrameWrapper::signal_on_mic_queue_notify, this,
            &ClassroomWindow::OnMicQueueNotify);
}

// Zero is success. With any other code the stage rotation stops and the room is left before the
// box appears, and confirming the box closes the window.
void ClassroomWindow::OnConnectNotify(uint result)
{
    if (result == 0) {
        InitOnConnect();
        return;
    }
    m_bridge->StopRotateStage();
    if (m_zoneFrame)
        m_zoneFrame->leave_room();
    showClassEndingBox(text("IDS_TIP"), text("IDS_ENTER_CLASSROOM_FAILED") + QStringLiteral(", ") +
                                            m_bridge->GetErrorCodeDetail(result));
}

void ClassroomWindow::InitOnConnect()
{
    if (m_canvasView)
        m_canvasView->onConnectNotify();
    // Monitoring starts only once the room has confirmed the connection; slotForceLogout stops it
    // again.
    m_monitor->startMonitor();
}

void ClassroomWindow::OnReconnectNotify(qulonglong notifyCode)
{
    // Zero announces that reconnecting has begun, any other value that it succeeded.
    ToastWidget::Display(this, text(notifyCode ? "IDS_RECONNECT_SUCCEED" : "IDS_RECONNECTING"),
                         kReconnectToastMs);
}

// Takes the count from the bridge instead of adding or subtracting one, so a repeated or missed
// notice cannot make the number drift.
void ClassroomWindow::updateStudentCount()
{
    if (m_titleBar)
        m_titleBar->SetStudentCount(m_bridge->GetStudentCount());
}

void ClassroomWindow::OnAddLocalUser(const Zontra::UserInfo &)
{
    updateStudentCount();
}

void ClassroomWindow::OnAddRemoteUser(const Zontra::UserInfo &)
{
    updateStudentCount();
}

void ClassroomWindow::OnDelUser(const Zontra::UserInfo &)
{
    updateStudentCount();
}

void ClassroomWindow::OnOpenLocalMicNotify()
{
    // The notice itself changes nothing in the library; the microphone opens through this call,
    // and the three handlers below work the same way.
    if (m_zoneFrame)
        m_zoneFrame->open_local_audio();
}

void ClassroomWindow::OnCloseLocalMicNotify()
{
    if (m_zoneFrame)
        m_zoneFrame->close_local_audio();
}

void ClassroomWindow::OnOpenRemoteMicNotify(uint uid)
{
    if (m_zoneFrame)
        m_zoneFrame->open_remote_audio(uid);
}

void ClassroomWindow::OnCloseRemoteMicNotify(uint uid)
{
    if (m_zoneFrame)
        m_zoneFrame->close_remote_audio(uid);
}

void ClassroomWindow::OnMicQueueNotify(const QVector<uint> &uids)
{
    QStringList list;
    for (uint uid : uids)
        list << QString::number(uid);
    // Joins the ids with commas, so 3, 7 and 12 are logged as "3,7,12"; an empty queue logs just
    // the prefix.
    qInfo().noquote() << QStringLiteral("mic queue notify: ") + list.join(QLatin1Char(','));
}

// ---- Ending the class, forced logout, echo, tools ----

void ClassroomWindow::OnEndClassClicked()
{
    // Ending the class is reserved for the teacher; for anyone else the click has no effect.
    if (!m_bridge->IsSelfTeacher())
        return;
    CustomMsgBox::InformationWithShow(
        this, text("IDS_TIP"), text("IDS_END_CLASS_TIP"),
        [this] {
            ToastWidget::Display(this, text("IDS_COURSE_DONE_WAITING"), kToastMs);
            CourseOperateRequest request;
            // The course id comes from the room the library is in, not from m_courseInfo, and is
            // empty without a library. The window stays open after the request is sent, and if it
            // fails slotEndClassNetError shows a toast and the class goes on.
            request.course_id =
                m_zoneFrame ? QString::fromStdString(m_zoneFrame->get_course_id()) : QString();
            request.kind = CourseOperateRequest::COURSE_DONE;
            m_courseHelper->setCourseDone(request);
        },
        {}, CustomMsgBox::ConfirmBtn | CustomMsgBox::CancelBtn, text("IDS_CONFIRM"),
        text("IDS_CANCEL"));
}

void ClassroomWindow::slotEndClassNetError(int code, const QString &msg)
{
    qWarning() << "end class failed:" << code << msg;
    ToastWidget::Display(this, text("IDS_END_CLASS_NET_ERROR"), kToastMs);
}

void ClassroomWindow::slotForceLogout()
{
    // The window may be hidden or behind others, so it is brought forward before the user has to
    // answer the box.
    show();
    raise();
    activateWindow();
    // The hosting form has no monitor and no class to explain, so it closes without a box.
    if (!m_composed) {
        close();
        return;
    }
    // Read by closeEvent, which then emits signal_forceLogout_close ahead of the ordinary
    // signal_close.
    m_forceLogout = true;
    m_monitor->stopMonitor();
    showClassEndingBox(text("IDS_WARNING"), text("IDS_FORCE_LOGOUT_CLASSROOM"));
}

// Sends the report and thanks the user at once, without waiting for the answer; InitConnects gives
// both outcomes empty handlers. Without user settings the report goes out with an empty name and
// uid 0.
void ClassroomWindow::ReportEcho()
{
    const UserConfig *user = UserConfig::Get();
    EchoReportRequest request;
    request.course_id = m_courseInfo.course_id;
    request.room_id = m_courseInfo.room_id;
    request.teacher_id = m_courseInfo.host_uid;
    request.user_name = user ? user->GetNickName() : QString();
    request.uid = user ? user->GetUid() : 0;
    request.brand = QString::fromStdString(Base::SystemInfo::GetBrand());
    request.model = QString::fromStdString(Base::SystemInfo::GetModel());
    request.net_type = 5;
    request.sys_type = 70;
    request.headset = true;
    m_courseHelper->reportEcho(request);
    ToastWidget::Display(this, text("IDS_REPORT_ECHO_TIP"), kToastMs);
}

void ClassroomWindow::InitGadgetsView()
{
    if (m_classMode != ClassModeLive)
        return;
    // One client with one pair of connections: a rebuilt class only fetches again.
    if (!m_gadgetHelper) {
        m_gadgetHelper = new GadgetHttpHelper(m_courseInfo.course_id, this);
        // The helper is both sender and context, so these connections end with it, and as a child
        // of the window it cannot outlive the `this` captured below.
        connect(m_gadgetHelper, &GadgetHttpHelper::gadgetsStatePrepared, m_gadgetHelper,
                [](const GadgetsInitialState &state) {
                    GadgetsManager::getInstance()->setInitialState(state);
                });
        connect(m_gadgetHelper, &GadgetHttpHelper::answercardStatusUpdated, m_gadgetHelper,
                [this](const AnswerCardGadgetStatus &status) {
                    if (UserConfig::Get() && m_canvasView)
                        m_canvasView->initAnswerCard(status);
                });
    }
    m_gadgetHelper->fetchAllGadgetStatus();
}

// ---- Leaving ----

void ClassroomWindow::closeEvent(QCloseEvent *event)
{
    if (!m_composed) {
        MovableFramelessDlg::closeEvent(event);
        return;
    }
    // The order matters: the replay position is saved while the player still exists, because
    // leaving the room destroys it, and LeaveReplay then drops what still refers to it.
    if (m_classMode == ClassModeReplay)
        UpdateReplayRecord();
    m_bridge->StopRotateStage();
    if (m_zoneFrame)
        m_zoneFrame->leave_room();
    LeaveReplay();
    if (m_forceLogout)
        emit signal_forceLogout_close();
    emit signal_close();
    // A window that was never announced clears the current one itself.
    if (s_current == this)
        s_current = nullptr;
    // Accepting lets the close go through, and a window with WA_DeleteOnClose is then deleted.
    event->accept();
}

// ---- Replay mask ----

void ClassroomWindow::OnReplayMaskPlayClicked()
{
    // At the end there is nothing to resume: ▶ plays the class again from its start.
    if (m_replayFinished && m_replayMask) {
        // Setting the time on the mask moves the display; the direct call below is what seeks the
        // recording back to second 0.
        m_replayMask->SetCurrTime(0);
        OnReplayMaskPosChanged(0);
        return;
    }
    ResumeOrPauseReplay();
}

// Play and pause share one toggle, so the outcome depends on the current state of the player and
// not on which button was pressed.
void ClassroomWindow::OnReplayMaskPauseClicked()
{
    ResumeOrPauseReplay();
}

} // namespace LS
