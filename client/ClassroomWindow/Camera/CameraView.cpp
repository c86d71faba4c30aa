/*
 * Shows participants' seats in a scrolling strip, horizontal or vertical, and lets seats leave for
 * the canvas and return. Room signals lead to AddUser or to a removal through the seat manager,
 * whose seat count then drives the strip's size and its scroll buttons. Seats report dragging,
 * raising, falling and removal by signal, and the handlers here swap them with placeholders in the
 * layout, found by uid. Praise counts are kept per uid apart from the seats, so they outlast a
 * seat.
 */
#include "CameraView.h"

#include "ClassroomWindow/Camera/CameraViewLayout.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "ClassroomWindow/Camera/Praise/PeerPraiseView.h"
#include "Common/Zone/RoomUser.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "Http/Course/CourseResponse.h"
#include "IZoneFrame.h"

#include <QBoxLayout>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <map>

namespace LS {

namespace {

constexpr int kSlotSpacing = 5;
constexpr int kStripMargin = 10;
constexpr int kButtonInset = 15;
constexpr int kWheelStep = 50;
constexpr int kShareWindowReserve = 150;
// How far below a horizontal strip's top a dragged seat counts as over the canvas.
constexpr int kBoundBelowStrip = 26;

ZoneFrameWrapper *bridge()
{
    return ZoneFrameWrapper::GetInstance();
}

PeerViewManager *manager()
{
    return PeerViewManager::GetInstance();
}

QScreen *screenOf(const QWidget *widget)
{
    // The window may have no screen to report, so the primary one stands in.
    QScreen *screen = widget->window()->screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

CameraView::CameraView(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CameraView"));
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("CameraViewScrollArea"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setContentsMargins(0, 0, 0, 0);
    auto *box = new QBoxLayout(QBoxLayout::LeftToRight, this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_scrollArea);
    // Created without a parent because setWidget below makes the scroll area its owner.
    m_scrollWidget = new QFrame;
    m_scrollWidget->setObjectName(QStringLiteral("CameraViewScrollWidget"));
    m_layout = new CameraViewLayout(m_scrollWidget);
    m_scrollArea->setWidget(m_scrollWidget);
    // The wheel scrolls the strip by whole steps in either direction, not the area's own way.
    m_scrollArea->viewport()->installEventFilter(this);

    m_leftButton = makeScrollButton("LeftScrollBtn", &CameraView::OnClickLeftScrollBtn);
    m_rightButton = makeScrollButton("RightScrollBtn", &CameraView::OnClickRightScrollBtn);
    m_upButton = makeScrollButton("UpScrollBtn", &CameraView::OnClickUpScrollBtn);
    m_downButton = makeScrollButton("DownScrollBtn", &CameraView::OnClickDownScrollBtn);

    using W = ZoneFrameWrapper;
    connect(bridge(), &W::signal_on_local_user_add, this, &CameraView::AddUser);
    connect(bridge(), &W::signal_on_remote_user_add, this, &CameraView::AddUser);
    connect(bridge(), &W::signal_on_del_user, this, &CameraView::OnUserLeave);
    connect(bridge(), &W::signal_on_user_stage_state_change, this,
            &CameraView::OnUserStageStateChange);
    connect(bridge(), &W::signal_user_praised, this, &CameraView::OnUserPraised);

    const QScreen *screen = screenOf(this);
    // Limits the strip's height in vertical mode: with 1040 pixels available it may grow to 890.
    // It is measured once, here.
    m_verticalMaxHeight = screen->availableGeometry().height() - kShareWindowReserve;
    const int screenWidth = screen->geometry().width();
    // On a screen 1920 wide the side buttons are 24 by 60, and the up and down buttons 60 by 24.
    m_leftButton->setFixedSize(screenWidth / 80, screenWidth / 32);
    m_rightButton->setFixedSize(screenWidth / 80, screenWidth / 32);
    m_upButton->setFixedSize(screenWidth / 32, screenWidth / 80);
    m_downButton->setFixedSize(screenWidth / 32, screenWidth / 80);

    // Runs after the layout, the buttons and the height limit are set up, because AddUser calls
    // AdjustSize, which uses all of them.
    InitUsers();
    AdjustSize();
}

QPushButton *CameraView::makeScrollButton(const char *name, void (CameraView::*onClick)())
{
    auto *button = new QPushButton(this);
    button->setObjectName(QLatin1String(name));
    button->hide();
    connect(button, &QPushButton::clicked, this, onClick);
    return button;
}

// The teacher's seat is put at index 0 before any user is looked up, so the strip has one even
// while no teacher is in the room. The local user is added next, then the others, all through
// AddUser and its checks.
void CameraView::InitUsers()
{
    PeerView *teacher = createPeerView(true);
    m_layout->insertPeerViewWidget(0, teacher);
    manager()->addDefaultTeacherPeerView(teacher);

    Zontra::UserInfo self;
    if (bridge()->GetLocalUserInfo(self)) {
        qInfo() << "CameraView, add local user: " << self.uid;
        AddUser(self);
    }
    std::map<uint32_t, Zontra::UserInfo> others;
    if (!bridge()->GetUserMap(others))
        return;
    for (const auto &entry : others) {
        qInfo() << "CameraView, add remote user: " << entry.first;
        AddUser(entry.second);
    }
}

PeerView *CameraView::createPeerView(bool teacher)
{
    // The position number is drawn from the manager for each new seat, and the strip is its first
    // parent.
    auto *view =
        new PeerView(teacher, int(manager()->getNextPeerViewPosition()), m_direction, this);
    connect(view, &PeerView::signal_dragged, this, &CameraView::OnPeerViewDragged);
    connect(view, &PeerView::signal_restorePos, this, &CameraView::OnRestorePeerView);
    connect(view, &PeerView::signal_readyForRaise, this, &CameraView::OnPeerViewReadyToRaise);
    connect(view, &PeerView::signal_raiseDone, this, &CameraView::OnPeerViewRaiseDone);
    connect(view, &PeerView::signal_fallDone, this, &CameraView::OnPeerViewFallDone);
    connect(view, &PeerView::signal_directMove, this, &CameraView::OnPeerViewDirectMove);
    // This signal is handled without an argument, so the lambda captures the seat it concerns.
    connect(view, &PeerView::removed, this, [this, view] { OnPeerViewRemoved(view); });
    connect(view, &MoveableWidget::moveToBoudingUpper, this,
            [this, view] { showPlaceHolderBorder(view); });
    connect(view, &MoveableWidget::moveToBoudingLower, this,
            [this, view] { hidePlaceHolderBorder(view); });
    return view;
}

// Returns true only when a seat was filled. A teacher takes over a seat through the manager and no
// widget is created here, while anyone else gets a new seat, and only with the stage bit set.
bool CameraView::AddUser(const Zontra::UserInfo &info)
{
    // Turns away a uid that already has a seat, so a user met both in the initial listing and
    // through a signal is not seated twice.
    if (manager()->contains(info.uid))
        return false;
    PeerView *view = nullptr;
    if (IsTeacher(info.role)) {
        view = manager()->addRealTeacherPeerView(info);
        // Comes before the null test, so the layout learns the teacher's uid even when the manager
        // returns no view.
        m_layout->updateTeacherPlaceHolder(info.uid);
        if (!view)
            return false;
    } else {
        if (!HasStateBit(info.state, UserStateBit::Stage))
            return false;
        view = createPeerView(false);
        // Set before the seat is laid out or shown, because the handlers below read the uid from
        // this state.
        view->SetUserState(info);
        m_layout->addPeerViewWidget(view);
        // Registered before AdjustSize runs, since the strip's size is worked out from the
        // manager's count.
        manager()->AddPeerView(info.uid, view);
    }
    view->show();
    AdjustSize();
    applyPraiseState(view, info.uid);
    return true;
}

// A total of zero turns praise off for the seat. Otherwise the seat shows the count stored for its
// uid, or 0 if none is stored, so a user who returns to the stage gets the earlier count back.
void CameraView::applyPraiseState(PeerView *view, uint uid)
{
    if (PeerPraiseView::getTotalPraiseCount() == 0) {
        view->SetPraiseEnabled(false);
        return;
    }
    view->SetPraiseEnabled(true);
    view->SetPraiseCount(m_praiseCounts.value(uid, 0));
}

// Only the manager is told. The layout is tidied in OnPeerViewRemoved, when the seat's removed
// signal arrives.
void CameraView::OnUserLeave(Zontra::UserInfo info)
{
    if (IsTeacher(info.role))
        manager()->removeRealTeacherPeerView(info.uid);
    else
        manager()->RemovePeerView(info.uid);
}

void CameraView::OnUserStageStateChange(uint uid, bool set)
{
    Zontra::UserInfo info;
    if (!bridge()->GetUserInfo(uid, info) || IsTeacher(info.role))
        return;
    // AddUser checks the stage bit in the info just fetched, so the room's record must already
    // carry the new state when this signal comes.
    if (set)
        AddUser(info);
    else
        manager()->RemovePeerView(uid);
}

// Direction and size.

void CameraView::SetDirection(Direction direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    if (direction == Vertical) {
        m_layout->setDirection(QBoxLayout::TopToBottom);
        manager()->noticeAllDirectionChanged(Vertical, width());
    } else {
        m_layout->setDirection(QBoxLayout::LeftToRight);
        // Seats receive the limit for leaving the strip along with the direction: the strip's
        // width when vertical, its height plus 26 when horizontal, so 156 for a strip 130 high.
        manager()->noticeAllDirectionChanged(Horizontal, height() + kBoundBelowStrip);
    }
}

QSize CameraView::seatSize() const
{
    return PeerView::peerViewMaxSize(window());
}

int CameraView::slotCount() const
{
    return manager()->peerViewCount();
}

int CameraView::GetViewWidth() const
{
    return seatSize().width() + kStripMargin;
}

// With seats of 160 by 120 and three of them, the horizontal strip is 130 high and its content 510
// wide. The vertical one needs 125 * 3 + 5 = 380 pixels, and eight seats need 1005, which a limit
// of 890 would cut, leaving the rest to scrolling.
void CameraView::AdjustSize()
{
    const QSize seat = seatSize();
    const int count = slotCount();
    if (m_direction == Horizontal) {
        setFixedHeight(seat.height() + kStripMargin);
        m_scrollWidget->resize((seat.width() + kStripMargin) * count, seat.height() + kStripMargin);
    } else {
        const int total = (seat.height() + kSlotSpacing) * count + kSlotSpacing;
        const int height = qMin(total, m_verticalMaxHeight);
        resize(seat.width() + kStripMargin, height);
        setFixedHeight(height);
    }
    // Called directly because a change in the number of seats may leave the strip's own size as it
    // was, and then no resize event follows.
    AdjustScrollBar();
}

void CameraView::AdjustScrollBar()
{
    const int w = width();
    const int h = height();
    m_leftButton->move(kButtonInset, (h - m_leftButton->height()) / 2);
    m_rightButton->move(w - m_rightButton->width() - kButtonInset,
                        (h - m_rightButton->height()) / 2);
    m_upButton->move((w - m_upButton->width()) / 2, kButtonInset);
    m_downButton->move((w - m_downButton->width()) / 2, h - m_downButton->height() - kButtonInset);

    const QSize seat = PeerView::realPeerViewNormalSize(window());
    const int count = slotCount();
    const bool vertical = m_direction == Vertical;
    // Compares the full height of the seats with the limit, not with the current height, which
    // AdjustSize has already capped.
    const bool upDown =
        vertical && (seat.height() + kSlotSpacing) * count + kSlotSpacing > m_verticalMaxHeight;
    // Equality counts as overflow: six seats 160 wide take 990 pixels, so the buttons show at a
    // strip width of 990 and are hidden at 991.
    const bool leftRight = !vertical && (seat.width() + kSlotSpacing) * count >= w;
    m_upButton->setVisible(upDown);
    m_downButton->setVisible(upDown);
    m_leftButton->setVisible(leftRight);
    m_rightButton->setVisible(leftRight);
    // Keeps the buttons above the scroll area, which fills the strip and would otherwise cover
    // them.
    for (QPushButton *button : {m_leftButton, m_rightButton, m_upButton, m_downButton})
        button->raise();
}

void CameraView::OnClickLeftScrollBtn()
{
    m_scrollArea->horizontalScrollBar()->setSliderPosition(0);
}

void CameraView::OnClickRightScrollBtn()
{
    QScrollBar *bar = m_scrollArea->horizontalScrollBar();
    // Jumps to the far end in one click; the left and up buttons jump back to 0 in the same way.
    bar->setSliderPosition(bar->maximum());
}

void CameraView::OnClickUpScrollBtn()
{
    m_scrollArea->verticalScrollBar()->setSliderPosition(0);
}

void CameraView::OnClickDownScrollBtn()
{
    QScrollBar *bar = m_scrollArea->verticalScrollBar();
    bar->setSliderPosition(bar->maximum());
}

void CameraView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch is 120 units: a delta of 240 makes two steps and moves the strip 100
    // pixels towards its start. Small deltas round to zero, so 40 does not scroll at all.
    const int steps = qRound(event->angleDelta().y() / 120.0);
    QScrollBar *bar = m_direction == Vertical ? m_scrollArea->verticalScrollBar()
                                              : m_scrollArea->horizontalScrollBar();
    bar->setSliderPosition(bar->sliderPosition() - steps * kWheelStep);
    event->accept();
}

// Wheel events on the viewport are handed to wheelEvent and swallowed, otherwise the scroll area
// would scroll by its own amount as well.
bool CameraView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

bool CameraView::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        qDebug() << "CameraView::ParentChange";
        // Each seat's popup lives in the seat's window, which has just changed.
        m_layout->adjustPeerViews();
    }
    return QFrame::event(event);
}

void CameraView::resizeEvent(QResizeEvent *event)
{
    AdjustScrollBar();
    m_layout->setOutLayoutHeadSpacing();
    QFrame::resizeEvent(event);
}

// Seats between strip and canvas.

void CameraView::OnPeerViewDragged(PeerView *view)
{
    // Drag reports are ignored until the seat passes its bound, and also once it is no longer in
    // the strip's mode.
    if (view->GetMode() != PeerView::ModeCameraView || !view->isAboveBound())
        return;
    // The placeholder takes the slot before the seat changes parent, and it gives
    // OnRestorePeerView a place to put the seat back.
    m_layout->replacePeerViewToPlaceholder(view);
    view->setParentToTopLevel();
}

void CameraView::OnRestorePeerView(PeerView *view)
{
    qInfo() << "CameraView::OnRestorePeerView :" << view->GetUserState().uid;
    m_layout->replacePlaceholderTo(view);
}

void CameraView::OnPeerViewReadyToRaise(PeerView *view)
{
    if (m_direction == Horizontal)
        view->setParentToTopLevel();
    // The placeholder's position is shifted from the strip's coordinates to those of its parent:
    // with the strip at (0, 40), a placeholder at (170, 5) gives (170, 45).
    const QPoint topLeft = mapToParent(m_layout->getPlaceholderPos(view->GetUserState().uid));
    view->setRaiseEndRect(QRect(topLeft, PeerView::realPeerViewNormalSize(window())));
}

// Completes the return begun in OnPeerViewReadyToRaise: the seat has reached the rectangle set
// there and goes back to its placeholder.
void CameraView::OnPeerViewRaiseDone(PeerView *view)
{
    qInfo() << "CameraView::OnPeerViewRaiseDone :" << view->GetUserState().uid;
    m_layout->addPeerViewToPlaceholder(view);
}

void CameraView::OnPeerViewFallDone(PeerView *view)
{
    qInfo() << "CameraView::OnPeerViewFallDone :" << view->GetUserState().uid;
    // The strip does not place a fallen seat itself; it passes it on to whoever listens to this
    // signal.
    emit signal_peerViewForward(view);
}

// Takes a seat out of the strip without the mode and bound checks of a drag, and sends the target
// geometry along unchanged.
void CameraView::OnPeerViewDirectMove(PeerView *view, QRect geometry)
{
    qInfo() << "CameraView::OnPeerViewDirectMove :" << view->GetUserState().uid;
    m_layout->replacePeerViewToPlaceholder(view);
    view->setParentToTopLevel();
    emit signal_peerViewDirectMove(view, geometry);
}

void CameraView::OnPeerViewRemoved(PeerView *view)
{
    const uint uid = view->GetUserState().uid;
    qInfo() << "CameraView::OnPeerViewRemoved :" << uid;
    // The size is recalculated only if the layout held the seat itself. A seat that was out of the
    // strip has a placeholder instead, so that is removed by uid in either case.
    if (m_layout->removePeerViewWidget(view))
        AdjustSize();
    m_layout->removePlaceholder(uid);
}

void CameraView::showPlaceHolderBorder(PeerView *view)
{
    m_layout->showPlaceHolderBorder(view->GetUserState().uid);
}

void CameraView::hidePlaceHolderBorder(PeerView *view)
{
    m_layout->hidePlaceHolderBorder(view->GetUserState().uid);
}

// Praise.

void CameraView::OnUserPraised(uint32_t uid)
{
    qInfo() << " CameraView::OnUserPraised.uid=" << uid;
    // The user may have no seat at the moment. The count below still goes up, so a seat added
    // later can show it.
    if (PeerView *view = manager()->peerViewForUid(uid))
        view->SetPraised();
    // A uid not seen before is inserted as 0, so its first praise gives 1.
    const int count = ++m_praiseCounts[uid];
    emit signal_userPraisedChanged(int(uid), count);
    PeerPraiseView::increaseCurrentPraiseCount();
}

void CameraView::SetPraiseResponse(const GetPraiseResponse *response)
{
    if (!response)
        return;
    // The response replaces the stored counts altogether, including those added by OnUserPraised
    // since the last one.
    m_praiseCounts.clear();
    for (const PraiseInfo &item : response->praises) {
        const uint uid = uint(item.uid);
        if (PeerView *view = manager()->peerViewForUid(uid)) {
            view->SetPraiseCount(item.praise);
            view->SetPraiseEnabled(response->total != 0);
        }
        // Stored for users without a seat too, for applyPraiseState to read when they are seated.
        m_praiseCounts[uid] = item.praise;
    }
    // This total also decides whether seats added from now on have praise enabled.
    PeerPraiseView::setTotalPraiseCount(response->total);
    PeerPraiseView::setCurrentPraiseCount(response->praise_sum);
}

QVector<uint> CameraView::allPeerViewUID() const
{
    return m_layout->getAllPeerViewUID();
}

} // namespace LS
