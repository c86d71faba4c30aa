/*
 * Routes room events, camera frames and audio levels to seats by looking up the uid in one table.
 * The constructor hooks up the event signals, the video filters and the volume timer, and
 * Destroy() undoes this. Table changes happen under m_tableLock because frame delivery reads the
 * table under the same lock. A fall asked for a user without a seat first requests the stage, then
 * waits in m_pendingFall until AddPeerView() has run the seat's appear animation.
 */
#include "PeerViewManager.h"

#include "Base/DebugUtility.h"
#include "ClassroomWindow/Camera/PeerView.h"
#include "ClassroomWindow/Camera/Praise/PeerPraiseView.h"
#include "ClassroomWindow/ClassroomWindow.h"
#include "Common/Zone/ZoneFrameWrapper.h"
#include "IZoneFrame.h"

#include <QMutexLocker>
#include <QTimer>

namespace LS {

namespace {

PeerViewManager *g_instance = nullptr;

constexpr int kVolumeIntervalMs = 200;
constexpr uint8_t kCameraStream = 0;
constexpr uint kAway = 1;

Zontra::IZoneFrame *zoneFrame()
{
    return ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface();
}

} // namespace

PeerViewManager *PeerViewManager::GetInstance()
{
    // Creation has side effects: it registers the video filters and starts the volume timer. Code
    // that only wants to know whether a manager exists uses IsCreated().
    if (!g_instance)
        g_instance = new PeerViewManager;
    return g_instance;
}

void PeerViewManager::Destroy()
{
    delete g_instance;
    g_instance = nullptr;
    // A class starts with no quota and no praise given, also one that allows no praise.
    PeerPraiseView::setTotalPraiseCount(0);
    PeerPraiseView::setCurrentPraiseCount(0);
}

bool PeerViewManager::IsCreated()
{
    return g_instance != nullptr;
}

void PeerViewManager::forgetPeerView(PeerView *view)
{
    // Does nothing without a manager, so a seat destroyed after Destroy() does not bring a new one
    // to life.
    if (g_instance)
        g_instance->forget(view);
}

PeerViewManager::PeerViewManager() : m_volumeTimer(new QTimer(this))
{
    if (Zontra::IZoneFrame *frame = zoneFrame()) {
        // Frames may arrive once the filter is registered; the table and its lock are members and
        // already constructed by then.
        frame->add_local_video_filter(this);
        frame->add_remote_video_filter(this);
    }

    using W = ZoneFrameWrapper;
    W *bridge = W::GetInstance();
    connect(bridge, &W::signal_user_handup, this, &PeerViewManager::OnUserHandup);
    connect(bridge, &W::signal_on_user_mic_state_change, this,
            &PeerViewManager::OnUserMicStateChange);
    connect(bridge, &W::signal_on_user_stage_state_change, this,
            &PeerViewManager::OnUserStageStateChange);
    connect(bridge, &W::signal_on_user_chat_state_change, this,
            &PeerViewManager::OnUserChatStateChange);
    connect(bridge, &W::signal_on_user_kick_state_change, this,
            &PeerViewManager::OnUserKickStateChange);
    connect(bridge, &W::signal_on_user_auth_state_change, this,
            &PeerViewManager::OnUserAuthStateChange);
    connect(bridge, &W::signal_on_user_head_state_change, this,
            &PeerViewManager::OnUserHeadStateChange);
    connect(bridge, &W::signal_on_user_pen_state_change, this,
            &PeerViewManager::OnUserPenStateChange);
    connect(bridge, &W::signal_user_afk_state_changed, this,
            &PeerViewManager::OnUserAFKStateChanged);
    connect(bridge, &W::signal_user_dev_auth_state_changed, this,
            &PeerViewManager::OnUserDeviceAuthStateChanged);
    connect(bridge, &W::signal_on_del_user, this, &PeerViewManager::OnUserDeleted);
    // An entry after the ask is a new visit: whatever was asked before it is not for it.
    connect(bridge, &W::signal_on_remote_user_add, this,
            [this](const Zontra::UserInfo &info) { m_pendingFall.remove(info.uid); });
    // A refused stage request comes back as an error that names no user: no fall still
    // waiting can be sure of its stage change any more.
    connect(bridge, &W::signal_on_error, this, [this] { m_pendingFall.clear(); });

    m_volumeTimer->setInterval(kVolumeIntervalMs);
    connect(m_volumeTimer, &QTimer::timeout, this, &PeerViewManager::pollVolumes);
    m_volumeTimer->start();
}

PeerViewManager::~PeerViewManager()
{
    {
        QMutexLocker lock(&m_tableLock);
        // Drops the pointers without deleting the seats. A frame delivered after this finds no
        // seat and is ignored.
        m_peerViews.clear();
    }
    if (m_volumeTimer->isActive())
        m_volumeTimer->stop();
    // Not under the table lock: removing a filter waits for a frame being delivered,
    // and that delivery may be waiting for the lock.
    if (Zontra::IZoneFrame *frame = zoneFrame()) {
        frame->remove_local_video_filter(this);
        frame->remove_remote_video_filter(this);
    }
}

// The table.

void PeerViewManager::insertPeerView(uint uid, PeerView *view)
{
    QMutexLocker lock(&m_tableLock);
    m_peerViews.insert(uid, view);
}

PeerView *PeerViewManager::takePeerView(uint uid)
{
    QMutexLocker lock(&m_tableLock);
    return m_peerViews.take(uid);
}

void PeerViewManager::forget(PeerView *view)
{
    QMutexLocker lock(&m_tableLock);
    // Searches by seat and not by uid, since the teacher seat may be entered under key 0. erase()
    // returns the next entry, which keeps the loop valid.
    for (auto it = m_peerViews.begin(); it != m_peerViews.end();) {
        if (it.value() == view)
            it = m_peerViews.erase(it);
        else
            ++it;
    }
}

bool PeerViewManager::contains(uint uid) const
{
    return m_peerViews.contains(uid);
}

void PeerViewManager::AddPeerView(uint uid, PeerView *view)
{
    if (!view)
        return;
    // A uid already in the table keeps its entry and does not advance the position. m_nextPosition
    // counts entries made and is not lowered when a seat is removed.
    if (!m_peerViews.contains(uid)) {
        insertPeerView(uid, view);
        ++m_nextPosition;
    }
    // A seat added again would otherwise have two connections and be reported twice for one
    // animation.
    disconnect(view, &PeerView::signal_appearAnimationFinsihed, this, nullptr);
    connect(view, &PeerView::signal_appearAnimationFinsihed, this,
            [this, view] { onPeerViewAppeared(view); });
    // Started after connecting, so the end of the animation cannot be missed.
    view->startAppear();
}

void PeerViewManager::addDefaultTeacherPeerView(PeerView *view)
{
    // A second default seat is ignored. The default seat is entered without an appear animation,
    // so newPeerViewAdded is not emitted for it from here.
    if (!view || m_peerViews.contains(DefaultTeacherId()))
        return;
    insertPeerView(DefaultTeacherId(), view);
    ++m_nextPosition;
}

PeerView *PeerViewManager::addRealTeacherPeerView(const Zontra::UserInfo &info)
{
    // The seat that stood in for the absent teacher is reused: the same object moves from key 0 to
    // the real uid. Without that seat nothing is added and null is returned.
    PeerView *view = exactPeerView(DefaultTeacherId());
    if (!view)
        return nullptr;
    view->SetUserState(info);
    {
        // Both changes share one lock, so a video thread cannot see the table between them.
        // insertPeerView() can't be called here, as it locks the same non-recursive mutex.
        QMutexLocker lock(&m_tableLock);
        m_peerViews.insert(info.uid, view);
        m_peerViews.remove(DefaultTeacherId());
    }
    emit realTeacherAdded(info.uid);
    return view;
}

// The reverse of addRealTeacherPeerView(): the seat stays in the table and goes back to key 0.
void PeerViewManager::removeRealTeacherPeerView(uint uid)
{
    PeerView *view = exactPeerView(uid);
    if (!view)
        return;
    {
        QMutexLocker lock(&m_tableLock);
        m_peerViews.insert(DefaultTeacherId(), view);
        m_peerViews.remove(uid);
    }
    // Done after the key change, so no further frame for the old uid reaches the seat once its
    // user is cleared.
    view->clearUserRecord();
    view->OnUserLeave();
}

void PeerViewManager::RemovePeerView(uint uid)
{
    // Taken out first, so frames, events and volume levels no longer reach the seat while it is
    // hiding.
    PeerView *view = takePeerView(uid);
    if (!view)
        return;
    if (view->GetMode() == PeerView::ModeCanvas)
        view->destroySelf();
    else
        view->startHide();
}

PeerView *PeerViewManager::peerViewForUid(uint uid) const
{
    if (PeerView *view = exactPeerView(uid))
        return view;
    // Only the course host falls back to key 0. Once the teacher has joined, the first lookup
    // finds the seat under the real uid.
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    if (classroom && classroom->GetCourseInfo().host_uid == uid)
        return exactPeerView(DefaultTeacherId());
    return nullptr;
}

int PeerViewManager::peerViewCount() const
{
    return m_peerViews.size();
}

void PeerViewManager::noticeAllDirectionChanged(int direction, int bound)
{
    // qAsConst makes the loop use const iterators, so it cannot detach the hash.
    for (PeerView *view : qAsConst(m_peerViews))
        view->onDirectionChanged(direction, bound);
}

QVector<PeerView *> PeerViewManager::allOutsidePeerView() const
{
    QVector<PeerView *> outside;
    for (PeerView *view : qAsConst(m_peerViews)) {
        if (view->GetMode() == PeerView::ModeCanvas)
            outside.append(view);
    }
    return outside;
}

bool PeerViewManager::roomMicOpenState() const
{
    return m_roomMicOpen;
}

void PeerViewManager::setPeerViewPKGroup(uint uid, int team)
{
    // Team 0 is valid. Negative values are refused here because -1 is what clearAllPKGroupInfo()
    // passes to take the icon away.
    if (uid == 0 || team < 0) {
        qLogAssert(false, QStringLiteral("PeerViewManager::setPeerViewPKGroup wrong group"));
        return;
    }
    if (PeerView *view = exactPeerView(uid))
        view->setPKGroupIcon(team);
}

void PeerViewManager::clearAllPKGroupInfo()
{
    for (PeerView *view : qAsConst(m_peerViews))
        view->setPKGroupIcon(-1);
}

// Moving onto the canvas.

void PeerViewManager::makePeerViewFall(uint32_t uid)
{
    if (PeerView *view = exactPeerView(uid)) {
        view->fall();
        return;
    }
    // Noted before the request is sent, so the wait is in place for whatever the request brings
    // about. Asking again for the same uid replaces the deadline and starts the 5 seconds over.
    m_pendingFall.insert(uid, QDeadlineTimer(kPendingFallMs));
    ZoneFrameWrapper::GetInstance()->SetUserStageState(uid, true, m_roomMicOpen);
}

// Ends in either a fall or newPeerViewAdded, not both. For a fall asked at 0 s, a seat that has
// appeared at 4 s falls if its user is still in the room; one that appears at 6 s is announced as
// an ordinary new seat.
void PeerViewManager::onPeerViewAppeared(PeerView *view)
{
    const uint32_t uid = view->GetUserState().uid;
    const auto pending = m_pendingFall.constFind(uid);
    if (pending != m_pendingFall.constEnd()) {
        // Read before the erase, which invalidates the iterator. The entry is used up even when it
        // came too late.
        const bool inTime = !pending->hasExpired();
        m_pendingFall.erase(pending);
        Zontra::UserInfo present;
        // Only the result matters: it tells whether the user is still known to the room.
        if (inTime && ZoneFrameWrapper::GetInstance()->GetUserInfo(uid, present)) {
            view->fall();
            return;
        }
    }
    emit newPeerViewAdded(uid, view);
}

// User events.

void PeerViewManager::OnUserDeleted(Zontra::UserInfo info)
{
    // Forgets what was kept for the uid, so a later visit does not inherit it. The seat itself is
    // not touched here.
    m_deviceAuthBits.remove(info.uid);
    m_afkUids.remove(info.uid);
    m_pendingFall.remove(info.uid);
}

// This and the state handlers below pass the event on only if the exact uid has a seat; otherwise
// it is dropped. They do not use the host fallback of peerViewForUid().
void PeerViewManager::OnUserHandup(uint32_t uid)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserHandup();
}

void PeerViewManager::OnUserMicStateChange(uint uid, bool set)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserMicStateChange(set);
}

void PeerViewManager::OnUserStageStateChange(uint uid, bool set)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserStageStateChange(set);
}

void PeerViewManager::OnUserChatStateChange(uint uid, bool set)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserChatStateChange(set);
}

void PeerViewManager::OnUserKickStateChange(uint uid, bool set)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserKickStateChange(set);
}

void PeerViewManager::OnUserAuthStateChange(uint uid, bool set)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserAuthStateChange(set);
}

void PeerViewManager::OnUserHeadStateChange(uint uid, bool set)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserHeadStateChange(set);
}

void PeerViewManager::OnUserPenStateChange(uint uid, bool set)
{
    if (PeerView *view = exactPeerView(uid))
        view->OnUserPenStateChange(set);
}

void PeerViewManager::OnUserAFKStateChanged(uint uid, uint state)
{
    // Kept even when the user has no seat, so isAFKState() can answer for a seat made later. Any
    // state other than kAway counts as present.
    if (state == kAway)
        m_afkUids.insert(uid);
    else
        m_afkUids.remove(uid);
    if (PeerView *view = exactPeerView(uid))
        view->setAFKState(int(state));
}

void PeerViewManager::OnUserDeviceAuthStateChanged(uint uid, uint stateBits)
{
    // Zero is stored as no entry, which peerViewDeviceAuthState() reads back as 0.
    if (stateBits != 0)
        m_deviceAuthBits.insert(uid, stateBits);
    else
        m_deviceAuthBits.remove(uid);
    if (PeerView *view = exactPeerView(uid))
        view->setDeviceAuthState(stateBits);
}

// Video and levels.

void PeerViewManager::on_local_video(uint8_t stream, const Zontra::VideoFrame &frame)
{
    if (stream != kCameraStream)
        return;
    Zontra::IZoneFrame *zone = zoneFrame();
    Zontra::UserInfo self;
    // The local callback carries no uid, so it is looked up for each frame; a result other than 0
    // means there is none and the frame is dropped.
    if (!zone || zone->get_local_user(self) != 0)
        return;
    OnVideoData(self.uid, frame);
}

void PeerViewManager::on_remote_video(uint32_t uid, uint8_t stream, const Zontra::VideoFrame &frame)
{
    // The shared screen (stream 1) goes to the canvas's own filter.
    if (stream != kCameraStream)
        return;
    OnVideoData(uid, frame);
}

void PeerViewManager::OnVideoData(uint32_t uid, Zontra::VideoFrame video_data)
{
    // The lock is held across the hand-over, so a seat is never destroyed while it
    // copies a frame: its destructor takes it out of the table first.
    QMutexLocker lock(&m_tableLock);
    if (PeerView *view = m_peerViews.value(uid, nullptr))
        view->OnVideoData(video_data);
}

void PeerViewManager::pollVolumes()
{
    Zontra::IZoneFrame *zone = zoneFrame();
    if (!zone)
        return;
    Zontra::UserInfo self;
    // If the local user can't be read, the user's own seat is treated like the others for this
    // round.
    const bool haveSelf = zone->get_local_user(self) == 0;
    for (auto it = m_peerViews.cbegin(); it != m_peerViews.cend(); ++it) {
        // The user's own level comes from the microphone, the others' from the audio received for
        // their uid.
        const uint32_t level = haveSelf && it.key() == self.uid
                                   ? zone->get_mic_level()
                                   : zone->get_user_audio_level(it.key());
        // Keeps the low 16 bits only: 70000 would arrive as 4464.
        it.value()->SetAudioLevel(int(uint16_t(level)));
    }
}

} // namespace LS
