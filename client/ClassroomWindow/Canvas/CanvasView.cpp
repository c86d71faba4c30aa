/*
 * Drives the classroom canvas: it creates, stacks, shows and closes the courseware windows and
 * keeps them in step with the key-value records of the room. A local action such as OpenAndSyncCW
 * or CloseCW changes the windows here and then the room's keys. Records from the room come in
 * through HandleInitCWCmd for the starting state, then through HandleCWCmd and HandleDeleteKey.
 * m_cwMap holds the windows by id, m_currentCW the one on show, and two counters hold the highest
 * id and z-order seen. To start over, PrepareRebuild and Rebuild clear this state before a new
 * starting state is applied.
 */
#include "CanvasView.h"

#include "Base/LocaleText.h"
#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardViewManager.h"
#include "ClassroomWindow/Board/PenData.h"
#include "ClassroomWindow/Board/PenEvent.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewArea.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PraiseRankingWidget.h"
#include "ClassroomWindow/Canvas/Base/CoursewareBaseWidget.h"
#include "ClassroomWindow/Canvas/BoardCWView.h"
#include "ClassroomWindow/Canvas/Gadgets/AnswerSheetView.h"
#include "ClassroomWindow/Canvas/Gadgets/GadgetsManager.h"
#include "ClassroomWindow/Canvas/Gadgets/PKMainWidget.h"
#include "ClassroomWindow/Canvas/Gadgets/PKObject.h"
#include "ClassroomWindow/Canvas/H5CW/H5OperableCourseware.h"
#include "ClassroomWindow/Canvas/HandupView/HandupView.h"
#include "ClassroomWindow/Canvas/MM/MMVideoPlayerQtAVView.h"
#include "ClassroomWindow/Canvas/PDF/PDFView.h"
#include "ClassroomWindow/Canvas/PPT/PPTWebEngineView.h"
#include "ClassroomWindow/ChatIcon.h"
#include "ClassroomWindow/CoursewareSource/CoursewareSourceWidget.h"
#include "ClassroomWindow/Gadget/AnswerCard/AnswerCard.h"
#include "ClassroomWindow/MainBottombarView.h"
#include "ClassroomWindow/MainTabbarView.h"
#include "ClassroomWindow/MainToolbarView.h"
#include "ClassroomWindow/PublicChatView.h"
#include "ClassroomWindow/Score/ScoreBaseObject.h"
#include "ClassroomWindow/ScreenShare/ScreenShareSelectWnd.h"
#include "ClassroomWindow/ScreenShare/ScreenShareView.h"
#include "ClassroomWindow/UserList/UserListView.h"
#include "Common/DomainConfig.h"
#include "Common/Sync/BoardSyncEvent.h"
#include "Common/Sync/CWStateSyncCmd.h"
#include "Common/Sync/ForeignText.h"
#include "Common/Sync/SyncCmdJson.h"
#include "Common/Sync/SyncKeySpace.h"
#include "Common/ToastWidget.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/FileSystem/FileSystemRecords.h"
#include "Http/Global/GlobalNetworkManager.h"
#include "Http/Global/HttpHeader.h"
#include "Http/Global/HttpReply.h"
#include "Http/Global/HttpRequest.h"
#include "Http/Statistic/Statistic.h"
#include "IZoneFrame.h"
#include "MainWindow/FileSystem/FileItem.h"
#include "MainWindow/FileSystem/Upload/ClassRoomUploadWidget.h"
#include "UserConfig.h"

#include <QApplication>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace LS {

namespace {

constexpr int kToastMs = 3000;
// Fixed ids for the two windows each class can start with. They lie below 10, where the
// constructor and Rebuild start the id counter, so main windows are written without a
// CWTotalStateSyncCmd.
constexpr quint16 kMainBoardId = 1;
constexpr quint16 kMainCoursewareId = 2;
// Bits of cw_flags. InitMainBoardAndCW looks for them in the room's meta records to decide whether
// a main window still has to be made.
constexpr quint32 kFlagMainBoard = 0x1;
constexpr quint32 kFlagMainCourseware = 0x2;
constexpr int kMaxDroppedFiles = 10;
// Board ids from here up are kept for an answer sheet: HandleInitCWStateCmds stores the strokes of
// such a board in m_asBoardCmds when no window has its id.
constexpr int kFirstAnswerSheetBoard = 1000;
constexpr quint32 kStatisticOpen = 10020;
constexpr quint32 kStatisticClose = 10021;
// The bits of a key that carry a courseware id.
constexpr quint32 kKeyIdMask = 0xFFF;

// Bottom-bar buttons and the chat's place beside its button.
constexpr int kChatButton = 2;
constexpr int kUserListButton = 3;
// Pixels the chat panel's left edge lies to the left of its button, see placeChatView.
constexpr int kChatOffsetX = 235;
// Between a replay's chat icon and the window's bottom right corner.
constexpr int kReplayChatMargin = 16;

// Gives 0 when there is no user configuration, so callers need no check of their own.
quint32 localUid()
{
    const UserConfig *config = UserConfig::Get();
    return config ? config->GetUid() : 0;
}

// The zone frame may be null, and get_local_user reports success as 0. The user is filled in only
// when this returns true, so test the result before reading it.
bool localUser(Zontra::IZoneFrame *frame, Zontra::UserInfo &user)
{
    return frame && frame->get_local_user(user) == 0;
}

// Id 0 is outside the range because it stands for "no id left", as OpenAndSyncCW reads it.
bool idInBounds(qint32 id)
{
    return id >= 1 && id <= kLastCoursewareId;
}

// Any member can write any key. A window's records count only with an id that its keys can
// carry and a z-order that leaves the counters room for the class; board objects are
// their boards' business.
bool windowRecordInBounds(const BaseCmd &cmd)
{
    // Zero is a valid z-order; the upper bound leaves numbers above it for windows raised later.
    const auto zOrderInBounds = [](qint32 zorder) {
        return zorder >= 0 && zorder <= kHighestRoomZOrder;
    };
    if (const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(&cmd))
        return idInBounds(meta->cw_id) && zOrderInBounds(meta->cw_zorder);
    const auto *state = dynamic_cast<const CWStateSyncCmd *>(&cmd);
    // Records that are neither a window's meta nor its state pass unchecked, and so do board
    // objects. A true result therefore says nothing about the id of such a record.
    if (!state || state->cw_cmd_type == BoardSyncEvent::kCWCmdType)
        return true;
    return idInBounds(state->cw_id) && zOrderInBounds(state->cw_zorder);
}

// Filters the starting records with the same test HandleCWCmd uses for single ones. Null entries
// are dropped, and the order of the rest is kept.
QVector<std::shared_ptr<BaseCmd>> recordsInBounds(const QVector<std::shared_ptr<BaseCmd>> &records)
{
    QVector<std::shared_ptr<BaseCmd>> kept;
    for (const std::shared_ptr<BaseCmd> &cmd : records) {
        if (cmd && windowRecordInBounds(*cmd))
            kept.append(cmd);
    }
    return kept;
}

// A window name as this client writes it: within the bound every member reads it with, so that
// the room's copy, this window and everybody else's hold the same name.
QString windowName(const QString &name)
{
    return ForeignText::cut(name, ForeignText::kFileNameLength);
}

// A meta record without its z-order: what a window shows, whatever its order was then.
QByteArray description(CWMetaSyncCmd meta)
{
    // The record is taken by value, so clearing the z-order leaves the caller's copy as it was.
    // Two records that differ only in z-order then give the same JSON and can be compared as
    // bytes.
    meta.cw_zorder = 0;
    return ConvertSyncCmdToJson(&meta);
}

} // namespace

CanvasView::CanvasView(QWidget *parent) : CanvasView(ClassModeLive, parent) {}

// Builds the child widgets first, then sets the counters and the board tool to their starting
// values, and connects signals last. A replay gets no tab bar, toolbar or bottom bar, so these
// three pointers stay null and the rest of the class must test them before use.
CanvasView::CanvasView(ClassMode mode, QWidget *parent) : QFrame(parent), m_classMode(mode)
{
    m_cwContainer = new QWidget(this);
    m_userListView = new UserListView(this);
    m_handupView = new HandupView(this);
    m_uploadWidget = new ClassRoomUploadWidget(this);

    if (m_classMode == ClassModeLive) {
        // The bars belong to the host frame so that they can sit beside the canvas; a
        // canvas without a host keeps them itself.
        QWidget *barParent = parentWidget() ? parentWidget() : this;
        m_tabbar = new MainTabbarView(this);
        m_toolbar = new MainToolbarView(barParent);
        m_bottombar = new MainBottombarView(barParent);
        m_chatView = new PublicChatView(window());
        m_toolbar->hide();
        m_bottombar->hide();
        // The filter on both bars lets eventFilter report their showing, hiding and resizing
        // through sideControlsChanged.
        m_toolbar->installEventFilter(this);
        m_bottombar->installEventFilter(this);
        m_chatView->hide();
        m_chatView->installEventFilter(this);
    } else {
        // A replay shows what was said, as it was said; nobody writes in it. The panel
        // opens from its own icon, whose badge counts the lines said while it is closed.
        m_chatView = new PublicChatView(window());
        m_chatView->setReadOnly(true);
        m_chatView->hide();
        m_chatIcon = new ChatIcon(window());
        m_chatIcon->hide();
        connect(m_chatIcon, &ChatIcon::clicked, this, [this] {
            if (m_chatView->isVisible())
                m_chatView->hide();
            else
                m_chatView->show();
        });
    }
    setObjectName(QStringLiteral("CanvasView"));

    m_zoneFrame = ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
    // Starting values of the id and z-order counters, the same pair that Rebuild restores. Records
    // from the room raise them from here.
    SetMaxCoursewareId(10);
    SetMaxZOrderId(1);
    BoardViewManager::getInstance()->setAction(BoardActionNone);

    m_userListView->installEventFilter(this);
    m_handupView->hide();
    m_userListView->hide();
    m_uploadWidget->hide();
    setTabbarShownState(false);
    setAcceptDrops(true);

    // An upload ends in OnUploadSuccess, whether it began with a dropped file or with a snapshot;
    // that method tells the two apart.
    connect(m_uploadWidget, &ClassRoomUploadWidget::dragFileUploadDone, this,
            &CanvasView::OnUploadSuccess);
    if (m_tabbar) {
        connect(m_tabbar, &MainTabbarView::added, this, &CanvasView::onTabbarAdded);
        connect(m_tabbar, &MainTabbarView::tabClosed, this, &CanvasView::CloseCW);
        connect(m_tabbar, &MainTabbarView::tabClicked, this, &CanvasView::onTabbarTabClicked);
        connect(m_tabbar, &MainTabbarView::clicked, this, &CanvasView::setPKWidgetUnderTabbar);
    }
    if (m_toolbar) {
        connect(m_toolbar, &MainToolbarView::needAdjust, this,
                &CanvasView::UpdateToolbarStateByState);
        connect(m_toolbar, &MainToolbarView::buttonClicked, this,
                &CanvasView::onToolbarButtonClicked);
    }
    if (m_bottombar)
        connect(m_bottombar, &MainBottombarView::buttonClicked, this,
                &CanvasView::onBottombarButtonClicked);
    if (m_chatView)
        connect(m_chatView, &PublicChatView::prohibitButtonClicked, this,
                &CanvasView::onChatProhibitButtonClicked);

    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    connect(bridge, &ZoneFrameWrapper::signal_on_local_user_add, this, &CanvasView::OnAddLocalUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_auth_state_change, this,
            &CanvasView::OnUserAuthStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_pen_state_change, this,
            &CanvasView::OnUserPenStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_remote_user_add, this,
            &CanvasView::OnAddRemoteUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_del_user, this, &CanvasView::OnRemoveRemoteUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_mic_state_change, this,
            &CanvasView::OnUserMicStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_stage_state_change, this,
            &CanvasView::OnUserStageStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_start_record, this,
            &CanvasView::OnVchStartRecord);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_start_play, this, &CanvasView::OnVchStartPlay);
    connect(bridge, &ZoneFrameWrapper::signal_on_vch_stop_play, this, &CanvasView::OnVchStopPlay);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_chat_state_change, this,
            &CanvasView::OnUserChatStateChange);
    connect(bridge, &ZoneFrameWrapper::signal_on_chat_message, this, &CanvasView::OnChatMessage);
    connect(bridge, &ZoneFrameWrapper::signal_user_handup, this, &CanvasView::OnUserHandup);
    connect(bridge, &ZoneFrameWrapper::signal_sync_answer_card, this,
            &CanvasView::OnSyncAnswerCard);
    connect(bridge, &ZoneFrameWrapper::signal_answer_sheet_authorization_error, this,
            &CanvasView::onAnswerSheetAuthorizationError);
    // Both room state signals carry three values, of which only the room mode in the middle is
    // passed on.
    connect(bridge, &ZoneFrameWrapper::signal_on_room_state_init_notify, this,
            [this](uint, ushort roomMode, ushort) { onRoomModeChanged(roomMode); });
    connect(bridge, &ZoneFrameWrapper::signal_on_room_state_change_notify, this,
            [this](uint, ushort roomMode, ushort) { onRoomModeChanged(roomMode); });
    PeerViewManager *seats = PeerViewManager::GetInstance();
    connect(seats, &PeerViewManager::realTeacherAdded, this, &CanvasView::onRealTeacherAdded);
    connect(seats, &PeerViewManager::newPeerViewAdded, this, &CanvasView::onNewPeerViewAdded);
    // The lambda doesn't use the canvas, but naming it as context ends the connection when the
    // canvas is destroyed.
    connect(GadgetsManager::getInstance(), &GadgetsManager::raceChosen, this,
            [](int uid) { PeerViewManager::GetInstance()->makePeerViewFall(uint32_t(uid)); });
}

CanvasView::~CanvasView()
{
    // Screen sharing ends first, while the canvas and its child widgets still exist.
    endScreenShareWithCanvas();
    delete m_answerSheetView;
    // Waits for a frame being handed over; the view goes with the canvas's children.
    if (m_zoneFrame)
        m_zoneFrame->remove_remote_video_filter(this);
    // Bars that live beside the canvas go with it.
    delete m_toolbar;
    delete m_bottombar;
    // The chat panel and its icon are children of the top-level window, so they would outlive the
    // canvas if they were not deleted here. In a live class the icon is null, and deleting null
    // does nothing.
    delete m_chatView;
    delete m_chatIcon;
    delete m_coursewareSource;
}

void CanvasView::SetCourseInfo(const CourseInfo &course)
{
    m_courseInfo = course;
    if (m_toolbar)
        m_toolbar->setPraiseEnabled(course.can_give_score == 1, course.isallowgood);
}

PublicChatView *CanvasView::GetChatView() const
{
    return m_chatView;
}

void CanvasView::UpdateCourseInfo(const CourseInfo &course)
{
    // The new course must be stored before UpdateMainCW runs, because that method compares the
    // open main courseware with the path in m_courseInfo.
    m_courseInfo = course;
    UpdateMainCW();
}

void CanvasView::onConnectNotify()
{
    createScoreObject();
    if (ZoneFrameWrapper::GetInstance()->IsSelfTeacher())
        createPKButton();
}

// Sets up the controls for the role of the local user, then hands the state bits to SetOperable,
// which decides what may be operated. Staff get the teacher's view of the chat but not the
// teacher's toolbar, and they count as observers for the gadgets.
void CanvasView::OnAddLocalUser(const UserInfo &user)
{
    // Comes before the early return, so the user list gets its rights in a replay too, where there
    // are no bars.
    m_userListView->SetOperationEnabled(IsStaff(user.role) || IsTeacher(user.role));
    if (!m_toolbar || !m_bottombar || !m_chatView)
        return;

    GadgetsManager *gadgets = GadgetsManager::getInstance();
    if (IsStaff(user.role)) {
        m_toolbar->setIdentity(false);
        m_chatView->setIdentity(true);
        gadgets->setIdentity(IdentityObserver);
    } else if (IsTeacher(user.role)) {
        m_toolbar->setIdentity(true);
        m_chatView->setIdentity(true);
        gadgets->setIdentity(IdentityTeacher);
    } else {
        m_toolbar->setIdentity(false);
        m_chatView->setIdentity(false);
        gadgets->setIdentity(IsObserver(user.role) ? IdentityObserver : IdentityStudent);
    }
    m_bottombar->setIdentity(user.role);
    gadgets->setContainer(this);
    if (!m_fullScreen)
        setTabbarShownState(true);
    if (m_classMode == ClassModeLive)
        m_bottombar->show();
    // The state bit grants chat, while setProhibit takes the opposite, hence the negation.
    m_chatView->setProhibit(!HasStateBit(user.state, UserStateBit::Chat));
    SetOperable(int(user.state), IsTeacher(user.role));
    UpdateToolbarStateByState();
}

// The new value of the bit is not used. The local user's whole state is read again from the zone
// frame, because SetOperable needs the board and pen bits together. Changes to other users are
// ignored.
void CanvasView::OnUserAuthStateChange(uint uid, bool set)
{
    Q_UNUSED(set)
    Zontra::UserInfo self;
    if (localUser(m_zoneFrame, self) && self.uid == uid)
        SetOperable(int(self.state), IsTeacher(self.role));
}

void CanvasView::OnUserPenStateChange(uint uid, bool set)
{
    // A change of the pen bit takes the same path, since the rights are worked out from the
    // complete state anyway.
    OnUserAuthStateChange(uid, set);
}

// Turns the role and state bits into two rights: m_operable for the windows themselves and
// m_penOperable for drawing. A teacher has both. For others the board bit gives both, and the pen
// bit alone gives only drawing: m_operable is false, m_penOperable is true, the toolbar is shown
// in mode 1 and the tab bar is hidden. With neither bit the toolbar is reset and hidden.
void CanvasView::SetOperable(int state, bool isTeacher)
{
    if (!m_tabbar || !m_toolbar)
        return;
    const bool authorized = HasStateBit(state, UserStateBit::Board);
    if (isTeacher) {
        m_operable = true;
        m_penOperable = true;
        m_toolbar->setOperationMode(0);
    } else {
        m_operable = authorized;
        m_penOperable = authorized || HasStateBit(state, UserStateBit::Pen);
        if (authorized)
            m_toolbar->setOperationMode(0);
        else if (m_penOperable)
            m_toolbar->setOperationMode(1);
        else
            m_toolbar->reset();
    }
    m_tabbar->setOperable(m_operable);
    // An open answer sheet keeps the tab bar hidden even for those who may operate the windows.
    m_tabbar->setVisible(!m_answerSheetView && (isTeacher || authorized) && m_operable);
    m_toolbar->setVisible(m_penOperable);
    // Windows already open are told of the new rights here; windows made later get them from
    // newCoursewareInfo or FillCWInfo.
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap)) {
        widget->SetOperable(m_operable);
        widget->SetPenOperable(m_penOperable);
    }
    UpdateToolbarStateByState();
}

// Showing is a request, not an order: the bar appears only for a teacher or an authorized user,
// and an open answer sheet hides it in either case.
void CanvasView::setTabbarShownState(bool shown)
{
    if (!m_tabbar)
        return;
    if (m_answerSheetView) {
        m_tabbar->hide();
        return;
    }
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    m_tabbar->setVisible(shown && (bridge->IsSelfTeacher() || bridge->IsSelfAuthorized()));
}

// Puts the bars, the hand-up view and the PK button back in their places. It runs after each
// resize of the canvas and each change of rights, and also when the toolbar asks for it.
void CanvasView::UpdateToolbarStateByState()
{
    if (m_toolbar) {
        m_toolbar->setDirection(true);
        const QWidget *parent = m_toolbar->parentWidget();
        // The length is fitted before the move, because the move works from the resulting size.
        // With a parent of 1000 by 600 and a bar of 50 by 400, the bar lands at 950, 100: flush
        // right and centred in height.
        m_toolbar->fitLength(parent->height());
        m_toolbar->move(parent->width() - m_toolbar->width(),
                        (parent->height() - m_toolbar->height()) / 2);
        m_toolbar->adjust(true);
    }
    // Centres the hand-up view below the tab bar. With the bar at y 5 and 40 high, its last row is
    // 44 and the view starts ten further down, at 54.
    if (m_tabbar)
        m_handupView->move((width() - m_handupView->width()) / 2,
                           m_tabbar->y() + m_tabbar->height() - 1 + 10);
    if (m_bottombar) {
        const QWidget *parent = m_bottombar->parentWidget();
        // Bottom right corner of the parent, moved left by the width besideToolbar gives. The
        // parent's size is used and not the canvas's, as the bar is a child of the host frame when
        // there is one.
        m_bottombar->move(parent->width() - besideToolbar() - m_bottombar->width(),
                          parent->height() - m_bottombar->height());
    }
    placePKButton();
}

// Places the icon and the panel of a replay inside the given area; in a live class there is no
// icon and nothing happens. QRect::right and bottom name the last pixel inside, so one is added to
// get the edge. For an area of 1000 by 600 at the origin and an icon of 40 by 40, the icon goes to
// 944, 544.
void CanvasView::placeReplayChat(const QRect &area)
{
    if (!m_chatIcon || !m_chatView)
        return;
    const int x = area.right() + 1 - kReplayChatMargin - m_chatIcon->width();
    const int y = area.bottom() + 1 - kReplayChatMargin - m_chatIcon->height();
    m_chatIcon->move(x, y);
    m_chatIcon->show();
    m_chatIcon->raise();
    // The panel stands on top of the icon with its right edge on the same line. When it is taller
    // than the room above the icon, it stops at the top of the area and overlaps the icon instead.
    m_chatView->move(area.right() + 1 - kReplayChatMargin - m_chatView->width(),
                     qMax(area.top(), y - m_chatView->height()));
    m_chatView->raise();
}

void CanvasView::placeChatView()
{
    if (!m_bottombar || !m_chatView)
        return;
    // The bar and the chat panel have different parents, so the button's position is asked for in
    // the coordinates of the panel's parent. The panel's bottom then meets the top of the button.
    const QPoint button = m_bottombar->mapButtonPosition(kChatButton, m_chatView->parentWidget());
    m_chatView->move(button.x() - kChatOffsetX, button.y() - m_chatView->height());
}

// Maps button ids to actions. The board tools and gadgets come from the two tables, the others
// from the chain below; an id found in neither is ignored. Buttons 104 and 501 do nothing until
// the answer card or the score object exists.
void CanvasView::onToolbarButtonClicked(int id)
{
    static const QHash<int, BoardAction> tools = {
        {0, BoardActionNone},    {1, BoardActionSelect}, {2, BoardActionPen},
        {3, BoardActionText},    {4, BoardActionShape},  {5, BoardActionEraser},
        {6, BoardActionPointer},
    };
    static const QHash<int, GadgetsId> gadgets = {
        {101, GadgetsDice}, {102, GadgetsRace}, {103, GadgetsTimer}};
    if (tools.contains(id))
        BoardViewManager::getInstance()->setAction(tools.value(id));
    else if (gadgets.contains(id))
        GadgetsManager::getInstance()->createGadget(gadgets.value(id));
    else if (id == 104 && m_answerCard)
        m_answerCard->showAnswerCard();
    else if (id == 50 || id == 52)
        StartScreenShot(false);
    else if (id == 51)
        StartScreenShot(true);
    else if (id == 105)
        openAnswerSheet();
    else if (id == 106)
        StartScreenShare();
    else if (id == 501 && m_scoreObject)
        m_scoreObject->showStartWidget();
    else if (id == 502)
        showPraiseRankingWidget();
}

void CanvasView::onBottombarButtonClicked(int id)
{
    if (id == kChatButton) {
        if (!m_chatView)
            return;
        if (m_chatView->isVisible()) {
            m_chatView->hide();
            return;
        }
        // The panel is placed just before it is shown, as the bar may have moved while the panel
        // was hidden.
        placeChatView();
        m_chatView->show();
        m_chatView->setFocus(Qt::OtherFocusReason);
    } else if (id == kUserListButton) {
        m_userListView->setVisible(!m_userListView->isVisible());
    } else {
        // Any button other than chat and user list counts as a raised hand, so a new button on
        // this bar needs its own branch above.
        ZoneFrameWrapper::GetInstance()->SetHandup();
    }
}

void CanvasView::onChatProhibitButtonClicked(bool prohibit)
{
    // The button reports whether chat is forbidden, the room call takes whether it is allowed.
    ZoneFrameWrapper::GetInstance()->SetRoomChatState(!prohibit);
}

bool CanvasView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only these matter; the others also come while a watched control is being destroyed,
    // when it must not be looked at through its own type.
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Resize &&
        type != QEvent::Close)
        return QFrame::eventFilter(watched, event);
    // Only the addresses are compared here, so a watched control is never used through its own
    // type.
    const bool sideControl =
        watched == m_toolbar || watched == m_bottombar || (m_pkButton && watched == m_pkButton);
    if (sideControl && (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize))
        emit sideControlsChanged();
    // The buttons follow the real visibility of the panels, so they are right also when a panel is
    // opened or hidden by something other than its button.
    if (m_bottombar && (type == QEvent::Show || type == QEvent::Hide)) {
        const bool shown = type == QEvent::Show;
        if (watched == m_userListView)
            m_bottombar->setButtonPressed(kUserListButton, shown);
        else if (watched == m_chatView)
            m_bottombar->setButtonPressed(kChatButton, shown);
    }
    if (m_tabbar && m_coursewareSource && watched == m_coursewareSource) {
        if (type == QEvent::Close) {
            // Once the picker is closed the pointer is dropped, and getCoursewareWidget makes a
            // new one the next time. Hiding keeps the picker and only releases the tab bar's
            // opacity.
            m_coursewareSource = nullptr;
            m_tabbar->unlockOpacity();
        } else if (type == QEvent::Hide) {
            m_tabbar->unlockOpacity();
        } else if (type == QEvent::Show) {
            m_tabbar->lockOpacity();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CanvasView::EnterFullScreenMode()
{
    // OnAddLocalUser reads this flag, so that a local user added during full screen does not bring
    // out the tab bar.
    m_fullScreen = true;
}

void CanvasView::LeaveFullScreenMode()
{
    m_fullScreen = false;
}

void CanvasView::Pause()
{
    qInfo() << "CanvasView::Pause";
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap))
        widget->Pause();
}

void CanvasView::Resume()
{
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap))
        widget->Resume();
}

// Turns a pen sample into an event for customEvent. Samples are dropped when the user may not draw
// and no answer sheet is open, or when no window of the application is active.
void CanvasView::OnPenData(const PenData &data)
{
    if ((!m_penOperable && !m_answerSheetView) || !QApplication::activeWindow())
        return;
    // The lowest bit of the flags tells writing from hovering: flags 0x3 give Writing, flags 0x2
    // give Hovering.
    const PenEvent::PenAction action = (data.flags & 0x1) ? PenEvent::Writing : PenEvent::Hovering;
    // Posting returns at once and the event is handled later, in the canvas's own thread. Qt takes
    // ownership of the event, which must be on the heap and must not be touched afterwards.
    QCoreApplication::postEvent(this,
                                new PenEvent(action, QPointF(data.x1, data.y1),
                                             QPointF(data.x2, data.y2), data.pressure, data.width));
}

void CanvasView::OnPenDown()
{
    // Down and up carry no position, only the change of the pen's state, hence the empty points.
    if (m_penOperable || m_answerSheetView)
        QCoreApplication::postEvent(this, new PenEvent(PenEvent::Down, QPointF(), QPointF()));
}

void CanvasView::OnPenUp()
{
    if (m_penOperable || m_answerSheetView)
        QCoreApplication::postEvent(this, new PenEvent(PenEvent::Up, QPointF(), QPointF()));
}

void CanvasView::customEvent(QEvent *event)
{
    QFrame::customEvent(event);
    if (event->type() != PenEvent::PenQtEvent)
        return;
    const auto *pen = static_cast<const PenEvent *>(event);
    // An answer sheet in use takes the pen before any window; otherwise the event goes to the
    // window with the highest z-order.
    if (m_answerSheetView && m_answerSheetView->isUsing()) {
        m_answerSheetView->handlePenEvent(pen);
        return;
    }
    if (CoursewareBaseWidget *top = GetTopCWWidget())
        top->HandlePenEvent(pen);
}

void CanvasView::showEvent(QShowEvent *event)
{
    if (m_tabbar)
        m_tabbar->move(0, 5);
    QFrame::showEvent(event);
}

// Passes the new size to everything laid over the canvas. Hidden windows are resized too, so they
// already fit when SetCurrDisplayWidget shows them.
void CanvasView::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_cwContainer->resize(size());
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap))
        widget->adjust(size());
    if (m_screenShareView) {
        m_screenShareView->SetDisplayRect(screenShareDisplayRect());
        m_screenShareView->AdjustSizeAndPos();
    }
    UpdateToolbarStateByState();
    // Deferred to the next turn of the event loop, so that the panel is placed by the geometry the
    // bars have once this resize is done.
    QTimer::singleShot(0, this, &CanvasView::placeChatView);
    PeerViewArea::getInstance()->reset(size());
    // Takes the new and the previous size, so the stored size may only be replaced after this
    // call; otherwise both would be equal.
    AdjustPeerView(size(), m_lastCanvasSize);
    m_lastCanvasSize = size();
    if (m_answerSheetView)
        m_answerSheetView->resize(size());
    moveAndShowPKButton();
    if (m_pkObject && m_pkObject->isPKAvailable())
        m_pkObject->onCanvasResize();
}

// Courseware windows.

CoursewareType CanvasView::GetCWTypeByFileName(const QString &name)
{
    // Only the part after the last dot counts, in lower case: "unit.1.PDF" gives "pdf". A name
    // without a dot has no known type.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return CW_UNKNOWN;
    return GetCoursewareTypeBySuffix(name.mid(dot + 1).toLower());
}

// Builds the window for a record, registers it in m_cwMap and adds its tab, without writing to the
// room. The result is null for a type that has no window, so callers must test it. The window
// comes back hidden; showing it is up to the caller.
CoursewareBaseWidget *CanvasView::CreateCWWidget(CoursewareInfo info)
{
    if (info.cw_type < CW_BOARD || info.cw_type > CW_H5)
        return nullptr;
    // The record is a copy, so the shortened name reaches the window and its tab but not the
    // caller; SyncCreateCWCmd shortens the name for the room by itself.
    info.cw_name = windowName(info.cw_name);
    // A second window under one id would leave the first without an owner.
    if (m_cwMap.contains(info.cw_id))
        CloseCWWidget(info.cw_id);

    CoursewareBaseWidget *widget = nullptr;
    switch (info.cw_type) {
    case CW_BOARD:
        widget = new BoardCWView(m_classMode, info, m_cwContainer);
        break;
    case CW_PDF:
    case CW_WORD:
        widget = new PDFView(m_classMode, info, m_cwContainer);
        break;
    case CW_PPT:
        widget = new PPTWebEngineView(m_classMode, info, m_cwContainer);
        break;
    case CW_AUDIO:
    case CW_VIDEO:
        widget = new MMVideoPlayerQtAVView(m_classMode, info, m_cwContainer);
        break;
    case CW_H5: {
        auto *web = new H5OperableCourseware(m_classMode, info, m_cwContainer);
        web->loadCourseware();
        widget = web;
        break;
    }
    default:
        return nullptr;
    }
    widget->hide();
    // Later sizes come from resizeEvent, which reaches the window only once it is in the map, so
    // the first size is set here.
    widget->adjust(m_cwContainer->size());
    m_cwMap.insert(info.cw_id, widget);
    // Tabs name windows by a short, the map by a quint16. The way back from a tab therefore casts
    // to quint16 before looking in the map.
    if (m_tabbar)
        m_tabbar->insertTab(short(info.cw_id), widget->GetTitle(), info.cw_flags);
    connect(widget, &CoursewareBaseWidget::shouldClose, this, &CanvasView::onCoursewareShouldClose);
    if (m_toolbar)
        connect(widget, &CoursewareBaseWidget::changeToolBarFaded, m_toolbar,
                &MainToolbarView::setFaded);
    return widget;
}

// Swaps the window on show: the old one is hidden and told before the new one is raised and told.
// The z-order is not changed here. A local raise therefore calls SetTopWidget first, and a raise
// from the room sets the counter first.
void CanvasView::SetCurrDisplayWidget(CoursewareBaseWidget *widget)
{
    if (!widget)
        return;
    if (m_currentCW) {
        m_currentCW->hide();
        m_currentCW->OnBringToBackground();
    }
    if (m_toolbar)
        m_toolbar->setFaded(widget->toolBarShouldFaded());
    widget->raise();
    widget->show();
    m_currentCW = widget;
    if (m_tabbar)
        m_tabbar->setCurrentTab(short(widget->GetId()));
    widget->OnBringToFront();
}

// Searches all windows for the highest z-order, whichever is on show; on a tie the first one met
// stays. Null means that no window is open.
CoursewareBaseWidget *CanvasView::GetTopCWWidget() const
{
    CoursewareBaseWidget *top = nullptr;
    for (CoursewareBaseWidget *widget : m_cwMap) {
        if (!top || widget->GetZOrder() > top->GetZOrder())
            top = widget;
    }
    return top;
}

void CanvasView::AdjustZOrder()
{
    if (m_cwMap.isEmpty())
        return;
    // HandleInitCWMetaCmds shows each window it makes, so all are hidden before the one on top is
    // chosen.
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap))
        widget->hide();
    CoursewareBaseWidget *top = GetTopCWWidget();
    SetCurrDisplayWidget(top);
    // The counter is set to the z-order on top, from which the next new window counts on.
    SetMaxZOrderId(top->GetZOrder());
}

// Writes the window's description under its key in the room. This is what other members receive as
// a meta record and turn into a window through FillCWInfo and CreateCWWidget.
void CanvasView::SyncCreateCWCmd(const CoursewareInfo &info)
{
    CWMetaSyncCmd meta;
    meta.cw_id = info.cw_id;
    meta.cw_zorder = info.cw_zorder;
    meta.cw_flags = qint32(info.cw_flags);
    meta.uid = qint32(info.uid);
    meta.cw_type = info.cw_type;
    meta.cw_name = windowName(info.cw_name);
    meta.cw_netpath = info.cw_netpath;
    meta.cw_ori_url = info.cw_ori_url;
    meta.cw_conv_url = info.cw_conv_url;
    if (info.cw_type == CW_PPT)
        meta.cw_package_url = info.cw_package_url;
    meta.bookmark = info.bookmarks;
    ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::CoursewareDescKey(info.cw_id), &meta);
    // Kept so that showsAlready can recognise this record when the room sends it back, even if the
    // window has changed its data since.
    m_ownMetas.insert(info.cw_id, description(meta));
}

// Opens a window here first and then tells the room. If no window can be made, nothing is written,
// so the room never gets a record from here for a window this client could not open.
void CanvasView::OpenAndSyncCW(const CoursewareInfo &info)
{
    if (info.cw_id == 0) {
        ToastWidget::Display(this, text("IDS_NO_COURSEWARE_ID_LEFT"), kToastMs);
        return;
    }
    CoursewareBaseWidget *widget = CreateCWWidget(info);
    if (!widget)
        return;
    SetCurrDisplayWidget(widget);
    SyncCreateCWCmd(info);
    // Tells the others the highest id in use, so that HandleCWTotalStateCmd raises their counters
    // too.
    CWTotalStateSyncCmd total;
    total.max_id = GetCurrMaxCoursewareId();
    ZoneFrameWrapper::GetInstance()->KVSet(SyncKeySpace::CoursewareTotalState, &total);
}

// Opens a file in its own tab, at most once per path. The same path with the same address just
// raises the open window. The same path with another address means other content, so the old
// window is closed for the room and a new one is made.
void CanvasView::OpenTabbarCW(CoursewareInfo info)
{
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap)) {
        const CoursewareInfo open = widget->GetCoursewareInfo();
        if (open.cw_netpath != info.cw_netpath)
            continue;
        if (open.cw_ori_url == info.cw_ori_url) {
            if (widget != m_currentCW) {
                widget->SetTopWidget();
                SetCurrDisplayWidget(widget);
            }
            return;
        }
        CloseCW(short(open.cw_id));
        // The loop must end here, because CloseCW has taken a window out of the map being walked.
        break;
    }
    // The converted address takes the place of the original before the record is written, so that
    // the whole room plays the converted media.
    if ((info.cw_type == CW_AUDIO || info.cw_type == CW_VIDEO) && !info.cw_conv_url.isEmpty())
        info.cw_ori_url = info.cw_conv_url;
    OpenAndSyncCW(info);
}

// Sends a file where its type belongs: documents get a window, while pictures, audio and video go
// into the window of the current tab. The type is worked out again from the name, whatever the
// caller set. False means an unknown type only; true does not promise that something was opened,
// for OpenImageCW may still refuse.
bool CanvasView::HandleCWOpen(CoursewareInfo info)
{
    info.cw_type = GetCWTypeByFileName(info.cw_name);
    bool opened = true;
    switch (info.cw_type) {
    case CW_UNKNOWN:
        ToastWidget::Display(this, text("IDS_UNSUPPORTED_FILE_TYPE"), kToastMs);
        opened = false;
        break;
    case CW_IMAGE:
        OpenImageCW(info);
        break;
    case CW_AUDIO:
    case CW_VIDEO:
        openMultimediaCourseware(info.cw_type, info);
        break;
    default:
        OpenTabbarCW(info);
        break;
    }
    postStatistic(kStatisticOpen, info.cw_ori_url);
    return opened;
}

// Turns a room record into the description CreateCWWidget takes. The ids are narrowed to 16 bits
// without a check, so the record must have passed windowRecordInBounds before. The two rights come
// from this client and not from the record.
void CanvasView::FillCWInfo(const CWMetaSyncCmd *meta, CoursewareInfo &info) const
{
    info.cw_id = quint16(meta->cw_id);
    info.cw_zorder = quint16(meta->cw_zorder);
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.cw_flags = quint32(meta->cw_flags);
    info.uid = quint32(meta->uid);
    info.cw_type = CoursewareType(meta->cw_type);
    info.cw_netpath = meta->cw_netpath;
    info.cw_name = meta->cw_name;
    info.cw_ori_url = meta->cw_ori_url;
    info.cw_conv_url = meta->cw_conv_url;
    info.cw_package_url = meta->cw_package_url;
    info.bookmarks = meta->bookmark;
}

CoursewareInfo CanvasView::newCoursewareInfo(CoursewareType kind, const QString &name)
{
    CoursewareInfo info;
    // The callback tells the generator which ids are taken by open windows. The id may come back
    // as 0, which OpenAndSyncCW reports to the user.
    info.cw_id = GenerateCoursewareId([this](quint16 id) { return m_cwMap.contains(id); });
    info.cw_zorder = GenerateZOrderId();
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.cw_flags = 0;
    info.cw_type = kind;
    info.cw_name = name;
    return info;
}

CoursewareInfo CanvasView::createCoursewareInfo(const FileItem *item)
{
    CoursewareInfo info = newCoursewareInfo(GetCWTypeByFileName(item->getName()), item->getName());
    info.uid = localUid();
    info.cw_netpath = item->getPath();
    info.cw_ori_url = item->getFileUrl();
    info.cw_conv_url = item->getTransUrl();
    info.cw_package_url = item->getTransZipUrl();
    return info;
}

CoursewareInfo CanvasView::createCoursewareInfo(const QString &name, const FSFileResponse &response)
{
    CoursewareInfo info = newCoursewareInfo(GetCWTypeByFileName(name), name);
    info.uid = localUid();
    info.cw_netpath = response.filepath;
    info.cw_ori_url = response.fileurl;
    info.cw_conv_url = response.transurl;
    info.cw_package_url = response.trans_zip_url;
    return info;
}

void CanvasView::OnOpenFileSysFile(const FileItem *item)
{
    // The picker is closed only after a supported file; after an unknown type it stays open for
    // another choice.
    if (item && HandleCWOpen(createCoursewareInfo(item)) && m_coursewareSource)
        m_coursewareSource->close();
}

// Allows one web courseware at a time: any open H5 window, or any window with the same address,
// makes the request fail. The picker, if there is one, is told the outcome in each case.
void CanvasView::OpenH5CW(const QString &url, const QString &name)
{
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap)) {
        if (widget->GetCoursewareInfo().cw_ori_url == url || widget->GetType() == CW_H5) {
            if (m_coursewareSource)
                m_coursewareSource->onOpenCoursewareFailed();
            return;
        }
    }
    CoursewareInfo info = newCoursewareInfo(CW_H5, name);
    info.uid = m_courseInfo.host_uid;
    info.cw_ori_url = url;
    OpenAndSyncCW(info);
    if (!m_coursewareSource)
        return;
    // OpenAndSyncCW returns nothing, so success is read from the map: the id is there only if the
    // window was made.
    if (m_cwMap.contains(info.cw_id))
        m_coursewareSource->onOpenCoursewareSucceed();
    else
        m_coursewareSource->onOpenCoursewareFailed();
}

// Gives null without a tab bar or toolbar and when no window has the tab's id. Callers that got a
// window can therefore use m_toolbar without a test.
CoursewareBaseWidget *CanvasView::currentTabWidget() const
{
    if (!m_tabbar || !m_toolbar)
        return nullptr;
    return m_cwMap.value(quint16(m_tabbar->getCurrentTab()));
}

void CanvasView::OpenImageCW(const CoursewareInfo &info)
{
    CoursewareBaseWidget *widget = currentTabWidget();
    if (!widget)
        return;
    if (!widget->canAddPicture()) {
        ToastWidget::Display(this, text("IDS_CANNOT_ADD_PICTURE_ON_CURRENT_CW"), kToastMs);
        return;
    }
    widget->AddCloudPicture(info.cw_ori_url);
    m_toolbar->clickBoardButton(1);
}

void CanvasView::openMultimediaCourseware(CoursewareType kind, const CoursewareInfo &info)
{
    CoursewareBaseWidget *widget = currentTabWidget();
    if (!widget)
        return;
    m_toolbar->clickBoardButton(1);
    // The converted file is preferred; the original address is used only when there is none.
    const QString url = info.cw_conv_url.isEmpty() ? info.cw_ori_url : info.cw_conv_url;
    widget->addMultimedia(kind == CW_AUDIO ? BoardMultimediaAudio : BoardMultimediaVideo, url,
                          info.cw_name);
}

bool CanvasView::answerSheetOpen() const
{
    return !m_answerSheetView.isNull();
}

void CanvasView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(QStringLiteral("text/uri-list")) && data->urls().size() <= 1 && m_operable)
        event->acceptProposedAction();
}

void CanvasView::dropEvent(QDropEvent *event)
{
    // A drag that began inside this application has a source object and is ignored, as is a drop
    // while an answer sheet is open.
    if (event->source() || answerSheetOpen())
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    if (urls.size() > kMaxDroppedFiles) {
        ToastWidget::Display(this, text("IDS_OPEN_TOO_MUCH_FILES"), kToastMs);
        return;
    }
    QStringList files;
    for (const QUrl &url : urls) {
        // An address that is not a local file gives an empty path, so web links fall out here.
        const QString path = url.toLocalFile().trimmed();
        if (!path.isEmpty())
            files.append(path);
    }
    if (files.isEmpty())
        return;
    // Dropping only starts the upload. The file is opened by OnUploadSuccess, when its address on
    // the server is known.
    m_uploadWidget->addFiles(QStringLiteral("/"), files);
    m_uploadWidget->show();
}

// Handles both kinds of finished upload. A file name waiting in m_pendingPictures is a snapshot
// for a board; any other file is opened as courseware if its type allows.
void CanvasView::OnUploadSuccess(const FSFileResponse &response)
{
    qInfo() << "OnUploadSuccess: " << response.filepath;
    const QString name = QFileInfo(response.filepath).fileName();
    if (!m_pendingPictures.contains(name)) {
        const CoursewareType kind =
            GetCoursewareTypeBySuffix(QFileInfo(response.filepath).suffix().toLower());
        if (!FileItem::isCoursewareType(kind)) {
            ToastWidget::Display(this, text("IDS_UNSUPPORTED_FILE_TYPE"), kToastMs);
        } else if ((kind == CW_AUDIO || kind == CW_VIDEO) && response.transurl.isEmpty() &&
                   response.trans_status != 0) {
            // Media without a converted address and with a status other than 0 is not opened yet;
            // the user gets a notice instead.
            ToastWidget::Display(this, text("IDS_CONVERTING_OPEN_TIP"), kToastMs);
        } else {
            HandleCWOpen(createCoursewareInfo(name, response));
        }
        return;
    }
    // Taking the entry out means that a later upload with the same name is treated as an ordinary
    // file.
    const InsertPicInfo picture = m_pendingPictures.take(name);
    // The picture must reach the board it was drawn on. The answer sheet is asked first, then the
    // window whose id equals the board id. If that window has been closed meanwhile, the address
    // is dropped with a warning.
    if (m_answerSheetView && m_answerSheetView->getBoardId() == picture.boardId) {
        m_answerSheetView->updateLocalPicture(picture.picId, response.fileurl);
        return;
    }
    if (CoursewareBaseWidget *widget = m_cwMap.value(quint16(picture.boardId))) {
        widget->UpdateLocalPicture(picture.picId, response.fileurl);
        qInfo() << "UpdateLocalPicture succeed";
    } else {
        qWarning() << "UpdateLocalPicture failed, can't find the target cw";
    }
}

void CanvasView::uploadSnapshot(int pictureId, int boardId, const QString &localPath)
{
    // The entry must exist before the upload starts, as OnUploadSuccess looks it up when the
    // upload is done. The key is the bare file name, since the local folder does not appear in the
    // server's path.
    m_pendingPictures.insert(QFileInfo(localPath).fileName(), {pictureId, boardId});
    m_uploadWidget->addFilesForScreenShot(
        QLatin1Char('/') + text("IDS_SCREEN_SHOT") + QLatin1Char('/'), {localPath});
}

// Closes a window for the whole room. Use CloseCWWidget when the room has already closed it and
// only the local window has to go.
void CanvasView::CloseCW(short id)
{
    CoursewareBaseWidget *widget = m_cwMap.value(quint16(id));
    if (!widget)
        return;
    // The description is copied first, because it is still needed for the close requests once the
    // window is gone.
    const CoursewareInfo info = widget->GetCoursewareInfo();
    postStatistic(kStatisticClose, info.cw_ori_url);
    closeForTheRoom(widget);
    postCloseRequests(info);
}

void CanvasView::closeForTheRoom(CoursewareBaseWidget *widget)
{
    const quint16 id = widget->GetId();
    // When keys were cleared, their deletion will come back from the room, and until then records
    // for the id are ignored. It is a count and not a flag, since an id can be closed, opened and
    // closed again before the first answer: the count is then 2 and each returning deletion takes
    // off one.
    if (widget->ClearKey())
        ++m_closingIds[id & kKeyIdMask];
    CloseCWWidget(id);
}

bool CanvasView::isClosing(quint32 id) const
{
    // Masks the id to the 12 bits a key carries, as closeForTheRoom does, so that both use the
    // same entry: 0x3002 and 0x002 are both id 2.
    return m_closingIds.contains(quint16(id & kKeyIdMask));
}

// Tells whether a meta record brings nothing new for an open window, in which case HandleCWCmd
// leaves the window alone.
bool CanvasView::showsAlready(CoursewareBaseWidget *widget, const CWMetaSyncCmd &meta) const
{
    // Applied, an older z-order would sink a window that has been raised since.
    if (meta.cw_zorder > widget->GetZOrder())
        return false;
    // Matches either what this client last wrote for the window or what the window holds now. The
    // first catches an own record that comes back after the window has moved on.
    const QByteArray received = description(meta);
    return received == m_ownMetas.value(widget->GetId()) ||
           received == description(widget->CWMetaData());
}

void CanvasView::onCoursewareShouldClose(short id)
{
    // Every client runs its own copy of the page; closing it for the room (its keys and
    // the service's room data) is only for a client that may operate the window.
    if (!m_operable)
        return;
    if (m_tabbar)
        m_tabbar->closeTab(id);
}

// Removes a window on this client only and shows the next one; the room's keys are not touched. An
// unknown id is ignored, so a repeated close does no harm.
void CanvasView::CloseCWWidget(ushort id)
{
    // The window leaves the map before it is closed, so anything that runs during close finds no
    // window under this id.
    CoursewareBaseWidget *widget = m_cwMap.take(quint16(id));
    if (!widget)
        return;
    widget->close();
    // Cleared so that SetCurrDisplayWidget below does not call into a window that is closed.
    if (widget == m_currentCW)
        m_currentCW = nullptr;
    m_ownMetas.remove(quint16(id));
    // The window may be closing from its own signal.
    widget->deleteLater();
    if (m_tabbar)
        m_tabbar->removeTab(short(id));
    CoursewareBaseWidget *top = GetTopCWWidget();
    if (top && top != m_currentCW)
        SetCurrDisplayWidget(top);
}

// Tells the services behind a web courseware that the room has closed it. The list may hold no
// endpoint, one or both, and each gets the same body with the room's id.
void CanvasView::postCloseRequests(const CoursewareInfo &info) const
{
    DomainConfig *domain = DomainConfig::GetInstance();
    const QString front = domain->GetGazeDuelFrontUrl();
    QStringList endpoints;
    // An empty base would be a prefix of every address.
    if (!front.isEmpty() && info.cw_ori_url.startsWith(front))
        endpoints.append(domain->GetGazeDuelQpzUrl());
    if (info.cw_type == CW_H5)
        endpoints.append(domain->GetWSPushUrl());
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("roomid"), m_courseInfo.course_id}})
            .toJson(QJsonDocument::Compact);
    for (const QString &endpoint : qAsConst(endpoints)) {
        if (endpoint.isEmpty())
            continue;
        HttpRequest request;
        request.setUrl(endpoint);
        request.setHeader(HttpHeader::getHeader(0, QStringLiteral("application/json")));
        request.setData(body);
        HttpReply *reply = GlobalNetworkManager::GetInstance()->post(request);
        // The answer is not looked at; the reply deletes itself once it is finished.
        connect(reply, &HttpReply::finished, reply, &QObject::deleteLater);
    }
}

void CanvasView::postStatistic(quint32 eventId, const QString &param) const
{
    Statistic::EventData event;
    event.EventID = eventId;
    event.UID = localUid();
    event.Param1 = param;
    Statistic::GetInstance()->PostEvent(event);
}

void CanvasView::CloseAllH5CW()
{
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap)) {
        // Only the web contexts are closed. The windows stay in the map with their tabs, and the
        // room's keys are left as they are.
        if (widget->GetType() == CW_H5)
            widget->CloseContext();
    }
}

CoursewareSourceWidget *CanvasView::getCoursewareWidget()
{
    // Made on first use and kept until it is closed, when eventFilter clears the pointer.
    if (!m_coursewareSource) {
        m_coursewareSource = new CoursewareSourceWidget(this);
        m_coursewareSource->installEventFilter(this);
        connect(m_coursewareSource, &CoursewareSourceWidget::fileSelected, this,
                &CanvasView::OnOpenFileSysFile);
        connect(m_coursewareSource, &CoursewareSourceWidget::webCoursewareSelected, this,
                &CanvasView::OpenH5CW);
    }
    return m_coursewareSource;
}

void CanvasView::onTabbarAdded()
{
    CoursewareSourceWidget *picker = getCoursewareWidget();
    if (!picker->isVisible())
        picker->show();
}

void CanvasView::onTabbarTabClicked(short id)
{
    CoursewareBaseWidget *widget = m_cwMap.value(quint16(id));
    // Nothing happens for the tab already on show, which avoids a needless raise for the whole
    // room.
    if (!widget || widget == m_currentCW)
        return;
    widget->SetTopWidget();
    SetCurrDisplayWidget(widget);
}

void CanvasView::CreateMainBoard()
{
    CoursewareInfo info;
    info.cw_id = kMainBoardId;
    info.cw_zorder = GenerateZOrderId();
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.cw_flags = kFlagMainBoard;
    // The host is named as the owner, whichever client happens to create the board.
    info.uid = m_courseInfo.host_uid;
    info.cw_type = CW_BOARD;
    info.cw_name = text("IDS_MAIN_BOARD");
    SetCurrDisplayWidget(CreateCWWidget(info));
    SyncCreateCWCmd(info);
}

// Opens the courseware attached to the course, if there is any. A picture is refused, because
// pictures are placed on a board and have no window.
void CanvasView::CreateMainCW()
{
    const MateInfo &mate = m_courseInfo.mate;
    if (mate.net_path.isEmpty())
        return;
    // Takes the last part of the path: "/math/unit1.ppt" gives "unit1.ppt".
    const QString name = mate.net_path.section(QLatin1Char('/'), -1);
    const CoursewareType kind = GetCWTypeByFileName(name);
    if (kind == CW_IMAGE) {
        qCritical() << "main cw is picture";
        return;
    }
    CoursewareInfo info;
    info.cw_id = kMainCoursewareId;
    info.cw_zorder = GenerateZOrderId();
    info.operable = m_operable;
    info.pen_operable = m_penOperable;
    info.cw_flags = kFlagMainCourseware;
    info.uid = m_courseInfo.host_uid;
    info.cw_type = kind;
    info.cw_name = name;
    info.cw_netpath = mate.net_path;
    info.cw_ori_url = mate.origin_url;
    info.cw_conv_url = mate.trans_url;
    info.cw_package_url = mate.trans_zip_url;
    if ((kind == CW_AUDIO || kind == CW_VIDEO) && !mate.trans_url.isEmpty())
        info.cw_ori_url = mate.trans_url;
    CoursewareBaseWidget *widget = CreateCWWidget(info);
    if (!widget)
        return;
    SetCurrDisplayWidget(widget);
    SyncCreateCWCmd(info);
}

void CanvasView::UpdateMainCW()
{
    // Only the teacher's client replaces the main courseware; the others get the change through
    // the room's records.
    if (!ZoneFrameWrapper::GetInstance()->IsSelfTeacher())
        return;
    if (CoursewareBaseWidget *main = m_cwMap.value(kMainCoursewareId)) {
        const CoursewareInfo info = main->GetCoursewareInfo();
        // The same path means that the right file is already open, so it is not loaded again.
        if (info.cw_netpath == m_courseInfo.mate.net_path)
            return;
        // The new window takes the same id 2 straight away. The count of closes under way keeps
        // the returning deletion of the old keys from closing it.
        closeForTheRoom(main);
        postCloseRequests(info);
    }
    CreateMainCW();
}

// Adds the main windows the room does not have yet. It goes by the flags in the records and not by
// the ids. A main courseware that exists is checked against the course, which may have another
// file by now.
void CanvasView::InitMainBoardAndCW(const QVector<std::shared_ptr<BaseCmd>> &metas)
{
    bool hasMainBoard = false;
    bool hasMainCourseware = false;
    for (const std::shared_ptr<BaseCmd> &cmd : metas) {
        const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmd.get());
        if (!meta)
            continue;
        hasMainBoard = hasMainBoard || (meta->cw_flags & kFlagMainBoard);
        hasMainCourseware = hasMainCourseware || (meta->cw_flags & kFlagMainCourseware);
    }
    if (!hasMainBoard)
        CreateMainBoard();
    if (hasMainCourseware)
        UpdateMainCW();
    else
        CreateMainCW();
}

// The room's courseware state.

void CanvasView::HandleInitCWCmd(const QVector<std::shared_ptr<BaseCmd>> &metas,
                                 const QVector<std::shared_ptr<BaseCmd>> &states,
                                 const std::shared_ptr<BaseCmd> &total)
{
    // The order of the steps below matters. Windows are made first, because states are delivered
    // to them; states come next, because they can carry newer z-orders; then the top window is
    // chosen and the z-order counter set. The main windows come last, since they draw their
    // z-orders from that counter.
    m_initSyncDone = true;
    const QVector<std::shared_ptr<BaseCmd>> windows = recordsInBounds(metas);
    HandleInitCWMetaCmds(windows);
    HandleInitCWStateCmds(recordsInBounds(states));
    AdjustZOrder();
    HandleInitCWTotalStateCmd(total);
    if (m_classMode == ClassModeLive)
        InitMainBoardAndCW(windows);
}

void CanvasView::HandleInitCWMetaCmds(const QVector<std::shared_ptr<BaseCmd>> &metas)
{
    // Holds plain pointers into the given records, which the caller's list keeps alive during this
    // call.
    QVector<const CWMetaSyncCmd *> sorted;
    for (const std::shared_ptr<BaseCmd> &cmd : metas) {
        if (const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmd.get()))
            sorted.append(meta);
    }
    // Sorted by id so that the tabs are inserted in the same order however the records arrived;
    // equal ids keep their order.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const CWMetaSyncCmd *a, const CWMetaSyncCmd *b) { return a->cw_id < b->cw_id; });
    for (const CWMetaSyncCmd *meta : qAsConst(sorted)) {
        CoursewareInfo info;
        FillCWInfo(meta, info);
        if (CoursewareBaseWidget *widget = CreateCWWidget(info))
            widget->show();
    }
}

// Delivers the stored states in two rounds. States of windows go out at once, while board objects
// are gathered per board and delivered only after the object id registry has been restored from
// them.
void CanvasView::HandleInitCWStateCmds(const QVector<std::shared_ptr<BaseCmd>> &states)
{
    const quint32 myUid = localUid();
    int highestObjectId = -1;
    int highestLimit = -1;
    QMap<int, QVector<std::shared_ptr<BaseCmd>>> boards;
    for (const std::shared_ptr<BaseCmd> &cmd : states) {
        const auto *state = dynamic_cast<const CWStateSyncCmd *>(cmd.get());
        if (!state || state->type != CWStateSyncCmd::kType)
            continue;
        if (state->cw_cmd_type != BoardSyncEvent::kCWCmdType) {
            if (CoursewareBaseWidget *widget = m_cwMap.value(quint16(state->cw_id)))
                widget->HandleInitSyncCmd(cmd);
            continue;
        }
        boards[state->cw_id].append(cmd);
        const auto *object = dynamic_cast<const BoardSyncEvent *>(state);
        // Only objects this user created say which object ids this client has used.
        if (!object || quint32(object->creator_id) != myUid)
            continue;
        // Just the low 16 bits of an object id count here: 0x00020005 counts as 5.
        highestObjectId = std::max(highestObjectId, int(quint16(object->object_id)));
        if (const auto *tag = dynamic_cast<const BoardTagSyncEvent *>(object))
            highestLimit = std::max(highestLimit, int(tag->limit));
    }
    BoardGlobalData *registry = BoardGlobalData::getInstance();
    // Both values are still -1 when the room holds no object of this user.
    registry->restoreObjectIdBaseLimitValue(highestObjectId, highestLimit);
    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    // A teacher without a valid id range asks for a new block here, before the stored strokes are
    // handed out below.
    if (bridge->IsSelfTeacher() && !registry->isObjectIdBaseLimitValid())
        bridge->RequestBoardObjectIdBlock();
    for (auto it = boards.cbegin(); it != boards.cend(); ++it) {
        // Strokes for a board without a window are kept only from id 1000 up, where answer sheets
        // live; the others are dropped.
        if (CoursewareBaseWidget *widget = m_cwMap.value(quint16(it.key())))
            widget->HandleInitBoardSyncCmd(it.value());
        else if (it.key() >= kFirstAnswerSheetBoard)
            m_asBoardCmds.insert(it.key(), it.value());
    }
}

void CanvasView::HandleInitCWTotalStateCmd(const std::shared_ptr<BaseCmd> &total)
{
    HandleCWTotalStateCmd(total);
}

void CanvasView::HandleCWTotalStateCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *total = dynamic_cast<const CWTotalStateSyncCmd *>(cmd.get());
    // The counter only ever grows here, so a late record with a smaller number cannot bring back
    // ids already given out. With 15 reached, a record saying 12 is ignored.
    if (total && idInBounds(total->max_id) && total->max_id >= GetCurrMaxCoursewareId())
        SetMaxCoursewareId(quint16(total->max_id));
}

// Applies one record that arrives while the class runs. States go to their window, or to the open
// answer sheet if it owns the board; metas update an open window or create a new one. Records for
// a window this client is closing are ignored.
void CanvasView::HandleCWCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    if (!cmd)
        return;
    if (!windowRecordInBounds(*cmd)) {
        qWarning() << "courseware record of type" << cmd->type << "out of bounds dropped";
        return;
    }
    if (cmd->type == CWStateSyncCmd::kType) {
        const auto *state = dynamic_cast<const CWStateSyncCmd *>(cmd.get());
        if (!state || isClosing(quint32(state->cw_id)))
            return;
        CoursewareBaseWidget *widget = m_cwMap.value(quint16(state->cw_id));
        const bool boardObject = state->cw_cmd_type == BoardSyncEvent::kCWCmdType;
        if (!widget) {
            if (boardObject && m_answerSheetView && m_answerSheetView->getBoardId() == state->cw_id)
                m_answerSheetView->handleBoardSyncEvent(
                    BoardSyncUpdate, 0, dynamic_cast<const BoardSyncEvent *>(state));
            return;
        }
        // Board objects go straight to the board and never change which window is on top.
        if (boardObject) {
            widget->HandleBoardSyncCmd(cmd);
            return;
        }
        if (!widget->TakesRoomState(*state))
            return;
        widget->HandleSyncCmd(cmd);
        // A state above every z-order seen so far means that someone raised the window, so it
        // comes to the front here too. A state with an equal or lower number is applied without
        // changing the window on show.
        if (state->cw_zorder > GetCurrMaxZOrderId()) {
            SetMaxZOrderId(quint16(state->cw_zorder));
            SetCurrDisplayWidget(widget);
        }
        return;
    }
    const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmd.get());
    // Records ordered before this client's close of the window leave the room with it.
    if (!meta || isClosing(quint32(meta->cw_id)))
        return;
    CoursewareInfo info;
    FillCWInfo(meta, info);
    if (CoursewareBaseWidget *widget = m_cwMap.value(info.cw_id)) {
        if (showsAlready(widget, *meta))
            return;
        // The window now follows someone else's record, so the own one no longer describes it.
        m_ownMetas.remove(info.cw_id);
        widget->UpdateMetaData(info);
        return;
    }
    CoursewareBaseWidget *widget = CreateCWWidget(info);
    if (!widget)
        return;
    // The main whiteboard and the main courseware have fixed ids below the counter's start:
    // they take only a z-order.
    const bool mainWindow = info.cw_id == kMainBoardId || info.cw_id == kMainCoursewareId;
    // Raising the counter keeps this client from giving the same id to its next window. With 12
    // reached, a window with id 13 moves it to 13.
    if (info.cw_id > GetCurrMaxCoursewareId())
        SetMaxCoursewareId(info.cw_id);
    else if (!mainWindow)
        qWarning() << "Handle cw meta data exception, cw id not max!!" << info.cw_id
                   << GetCurrMaxCoursewareId();
    if (info.cw_zorder > GetCurrMaxZOrderId()) {
        SetMaxZOrderId(info.cw_zorder);
        SetCurrDisplayWidget(widget);
    } else if (!m_currentCW) {
        // The only window the room shows is the one on top, whatever its z-order.
        SetCurrDisplayWidget(widget);
    } else {
        qWarning() << "Handle cw meta data exception, zorder id not max!!" << info.cw_zorder
                   << GetCurrMaxZOrderId();
    }
}

// Only asks and changes nothing. It is true for a valid main view state whose window is open here,
// is a whiteboard and is not being closed.
bool CanvasView::StateOnlyMovesWhiteboard(const BaseCmd &cmd) const
{
    const auto *place = dynamic_cast<const MainViewSyncCommand *>(&cmd);
    return place && place->type == CWStateSyncCmd::kType && windowRecordInBounds(*place) &&
           !isClosing(quint32(place->cw_id)) &&
           dynamic_cast<BoardCWView *>(m_cwMap.value(quint16(place->cw_id)));
}

// Tells whether the window of this meta record may be skipped, given that its close is already
// known. That needs a valid record of a type that has a window, for an id that is not open, not
// being closed and not already noted. A true result is required before
// HandleCWOpenedToCloseAtOnce, which casts the record without a check.
bool CanvasView::ClosesWithoutBuilding(const std::shared_ptr<BaseCmd> &cmd, quint16 closedId) const
{
    const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmd.get());
    // Strokes held for the id would go to the window's board while it is open.
    return meta && windowRecordInBounds(*meta) && quint16(meta->cw_id) == closedId &&
           !isClosing(closedId) && !m_cwMap.contains(closedId) &&
           !m_closedAtOnce.contains(closedId) && meta->cw_type >= CW_BOARD &&
           meta->cw_type <= CW_H5 &&
           !BoardViewManager::getInstance()->hasPendingGraphEvents(short(closedId));
}

// Picks the states that can be passed along with a skipped window. Board objects don't qualify,
// and a true result guarantees the type that HandleCWOpenedToCloseAtOnce casts to.
bool CanvasView::StateOfWindowClosedAtOnce(const std::shared_ptr<BaseCmd> &cmd, quint16 id) const
{
    const auto *state = dynamic_cast<const CWStateSyncCmd *>(cmd.get());
    return state && state->type == CWStateSyncCmd::kType &&
           state->cw_cmd_type != BoardSyncEvent::kCWCmdType && quint16(state->cw_id) == id &&
           windowRecordInBounds(*state);
}

// False also for records that are neither a meta nor a window state, so it is not the plain
// opposite of "belongs to this window".
bool CanvasView::RecordOfAnotherWindow(const std::shared_ptr<BaseCmd> &cmd, quint16 id) const
{
    if (const auto *meta = dynamic_cast<const CWMetaSyncCmd *>(cmd.get()))
        return quint16(meta->cw_id) != id;
    const auto *state = dynamic_cast<const CWStateSyncCmd *>(cmd.get());
    return state && state->type == CWStateSyncCmd::kType && quint16(state->cw_id) != id;
}

// Notes what opening the window would have done to the counters and the stack, without building
// it. With the counter at 7, a window at 9 and a state at 12, the counter becomes 9, cameOnTop is
// true, topZOrder is 9 and statesZOrder is 12. closeAtOnce finishes the job when the key is
// deleted.
void CanvasView::HandleCWOpenedToCloseAtOnce(const std::shared_ptr<BaseCmd> &cmd,
                                             quint16 closedId,
                                             const QVector<std::shared_ptr<BaseCmd>> &states)
{
    const auto *meta = static_cast<const CWMetaSyncCmd *>(cmd.get());
    if (closedId > GetCurrMaxCoursewareId())
        SetMaxCoursewareId(closedId);
    // Opened, the window would come on top, as would each state above the rest.
    ClosedAtOnce pending;
    const quint16 zorder = quint16(meta->cw_zorder);
    pending.cameOnTop = !m_currentCW || zorder > GetCurrMaxZOrderId();
    if (zorder > GetCurrMaxZOrderId())
        SetMaxZOrderId(zorder);
    pending.topZOrder = quint16(GetCurrMaxZOrderId());
    for (const std::shared_ptr<BaseCmd> &state : states)
        pending.statesZOrder =
            qMax(pending.statesZOrder,
                 quint16(static_cast<const CWStateSyncCmd *>(state.get())->cw_zorder));
    m_closedAtOnce.insert(closedId, pending);
}

// Leaves the counter and the window on show as if the skipped window had been opened and closed.
// Following the case of 9 and 12: the state at 12 is above the counter, so the counter becomes 12
// and the window counts as shown. The window on show then goes to the background, and the highest
// one comes to the front.
void CanvasView::closeAtOnce(quint16 id)
{
    const ClosedAtOnce pending = m_closedAtOnce.take(id);
    // It is on top still when nothing came above it since.
    bool shown = pending.cameOnTop && GetCurrMaxZOrderId() == pending.topZOrder;
    // The state's z-order is applied only now, so windows that came in between are taken into
    // account: if one has reached 14, a state at 12 changes nothing.
    if (pending.statesZOrder > GetCurrMaxZOrderId()) {
        SetMaxZOrderId(pending.statesZOrder);
        shown = true;
    }
    // Closed, it leaves the top to the highest.
    if (shown && m_currentCW) {
        m_currentCW->hide();
        m_currentCW->OnBringToBackground();
        m_currentCW = nullptr;
    }
    CoursewareBaseWidget *top = GetTopCWWidget();
    if (top && top != m_currentCW)
        SetCurrDisplayWidget(top);
}

// Applies the deletion of a key by the room. The upper part of the key names its space and the low
// 12 bits a window id, which is read up front but means something only in the spaces that carry
// one.
void CanvasView::HandleDeleteKey(uint key)
{
    const quint16 id = quint16(key & 0xFFF);
    switch (SyncKeySpace::SpaceOf(key)) {
    case SyncKeySpace::CoursewareState:
        if (m_closedAtOnce.contains(id))
            closeAtOnce(id);
        // This client's own close coming back: a window opened since under the id stays.
        else if (!isClosing(id))
            CloseCWWidget(id);
        break;
    case SyncKeySpace::CoursewareDesc:
        // The last key a close deletes: whatever the room sends for the id now is new.
        if (isClosing(id) && --m_closingIds[id] == 0)
            m_closingIds.remove(id);
        break;
    case 0x03000000:
        // The 12 bits above the window id name the part of the board: key 0x03005002 is window 2,
        // board key 5.
        if (CoursewareBaseWidget *widget = m_cwMap.value(id))
            widget->HandleDeleteBoardKey((key >> 12) & 0xFFF);
        break;
    case SyncKeySpace::PraiseRanking:
        if (m_praiseRanking)
            m_praiseRanking->close();
        break;
    case 0x08000000:
        // Only the low 24 bits are compared, as the space has already been matched. The sheet is
        // deleted later, from the event loop, and not in the middle of this call.
        if ((key & 0xFFFFFF) == (SyncKeySpace::AnswerSheetAction & 0xFFFFFF) && m_answerSheetView)
            m_answerSheetView->deleteLater();
        break;
    case SyncKeySpace::BoardObject:
        // The key is offered to every window, without its space bits, and to an open answer sheet
        // as a whole.
        for (CoursewareBaseWidget *widget : qAsConst(m_cwMap))
            widget->HandleDeleteBoardKey(key & 0xFFFFFF);
        if (m_answerSheetView)
            m_answerSheetView->handleBoardSyncEvent(BoardSyncDelete, key, nullptr);
        break;
    case SyncKeySpace::CameraSeats:
        raiseAllPeerView();
        break;
    case SyncKeySpace::PKMeta:
        if (m_pkObject && m_pkObject->isPKAvailable())
            ClosePKFromRoom();
        break;
    default:
        break;
    }
}

void CanvasView::HandlePPTTriggerCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *trigger = dynamic_cast<const PPTTriggerSyncCommand *>(cmd.get());
    if (!trigger)
        return;
    // The cast gives null both when the window is missing and when it is of another kind, so a
    // trigger never reaches a window that is not a PPT.
    auto *deck = qobject_cast<PPTWebEngineView *>(m_cwMap.value(quint16(trigger->cw_id)));
    if (!deck) {
        qWarning() << "Can't find the target ppt view for ppt trigger cmd: " << trigger->cw_id;
        return;
    }
    deck->HandleTriggerSyncCmd(cmd);
}

void CanvasView::HandlePPTH5TriggerCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    const auto *trigger = dynamic_cast<const PPTH5TriggerSyncCommand *>(cmd.get());
    if (!trigger)
        return;
    if (auto *deck = qobject_cast<PPTWebEngineView *>(m_cwMap.value(quint16(trigger->cw_id))))
        deck->HandleH5TriggerSyncCmd(cmd);
}

void CanvasView::activateCurrentBoardView()
{
    CoursewareBaseWidget *top = GetTopCWWidget();
    BoardView *board = top ? top->GetBoardView() : nullptr;
    if (!board)
        return;
    // A board that is still loading is activated when it reports ready. The unique connection
    // keeps repeated calls from adding up to several activations, and with the board as receiver
    // the connection ends with it.
    if (board->isReady())
        board->activate();
    else
        connect(board, &BoardView::ready, board, &BoardView::activate,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

// First half of starting over: closes the floating tools, which belong to the moment being left.
// Each pointer is cleared, so the next use creates its tool again.
void CanvasView::PrepareRebuild()
{
    if (m_screenShareSelectWnd) {
        m_screenShareSelectWnd->close();
        m_screenShareSelectWnd = nullptr;
    }
    if (m_answerCard) {
        m_answerCard->destroy();
        delete m_answerCard;
        m_answerCard = nullptr;
    }
    if (m_praiseRanking) {
        m_praiseRanking->deleteLater();
        m_praiseRanking = nullptr;
    }
    delete m_answerSheetView;
    if (m_pkButton) {
        m_pkButton->deleteLater();
        m_pkButton = nullptr;
    }
}

// Second half of starting over: returns windows, counters, rights and shared boards to their
// starting state, after which HandleInitCWCmd can fill the canvas again. The room's keys are not
// cleared here.
void CanvasView::Rebuild()
{
    for (PeerView *seat : qAsConst(m_peerViews))
        delete seat;
    m_peerViews.clear();
    // Cleared before the windows are deleted below, so that it never points to one that is gone.
    m_currentCW = nullptr;
    m_initSyncDone = false;
    m_operable = false;
    m_penOperable = false;
    SetMaxCoursewareId(10);
    SetMaxZOrderId(1);
    // A replay plays the class again up to the new moment, what was said included.
    if (m_classMode == ClassModeReplay && m_chatView) {
        m_chatView->clearMessages();
        if (m_chatIcon)
            m_chatIcon->clearCount();
    }
    // Closes still waiting for an answer are forgotten; otherwise their ids would stay blocked for
    // the records that come next.
    m_closingIds.clear();
    m_closedAtOnce.clear();
    m_ownMetas.clear();
    m_userListView->Clear();
    // Deleted directly and not through CloseCWWidget, which would bring the next window to the
    // front after each one.
    for (CoursewareBaseWidget *widget : qAsConst(m_cwMap))
        delete widget;
    m_cwMap.clear();
    m_asUsers.clear();
    // Minus one stands for no answer sheet board in the room, as 0 and above could be ids.
    m_asRoomBoard = -1;
    m_asRoomAction.reset();
    GadgetsManager::getInstance()->reset();
    BoardViewManager::getInstance()->reset();
    if (m_tabbar)
        m_tabbar->removeAllTabs();
    // The shared screen's view goes, and with it the filter that feeds it.
    OnStopScreenShare();
}

} // namespace LS
