/*
 * Rotates users on and off the stage with two lists, one for those on stage and one for those
 * waiting, each in order of arrival. A rotation tick asks the bridge to take the first unlocked
 * user down and bring the first waiting one up, but leaves the lists alone. The stage signal that
 * follows runs OnUserStageStateChanged, which files the user anew at the end of the fitting list.
 * Start fills the lists, Stop empties them, and the bridge's signals are ignored while no rotation
 * runs.
 */
#include "RotateStageManager.h"

#include "ClassroomWindow/Camera/PeerViewManager.h"
#include "Common/Zone/RoomUser.h"
#include "IZoneFrame.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace LS {

namespace {

// Tested as one mask when deciding whether a student may be rotated off the stage.
constexpr UserStateBits kLockingBits = UserStateBit::Board | UserStateBit::Head | UserStateBit::Pen;
constexpr int kPreOpenLeadSeconds = 3;

} // namespace

// The bridge's signals stay connected for the whole life of the object, and the slots check
// m_started instead. The zone interface is fetched once here and may be null, so its uses below
// test it first.
RotateStageManager::RotateStageManager(QObject *parent)
    : QObject(parent)
    , m_rotateTimer(new QTimer(this))
    , m_preOpenTimer(new QTimer(this))
    , m_zoneFrame(ZoneFrameWrapper::GetInstance()->GetZoneFrameInterface())
{
    connect(m_rotateTimer, &QTimer::timeout, this, &RotateStageManager::OnRotateTimeout);
    connect(m_preOpenTimer, &QTimer::timeout, this, &RotateStageManager::OnPreOpenCameraTimeout);

    ZoneFrameWrapper *bridge = ZoneFrameWrapper::GetInstance();
    connect(bridge, &ZoneFrameWrapper::signal_on_remote_user_add, this,
            &RotateStageManager::OnAddUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_del_user, this, &RotateStageManager::OnDelUser);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_stage_state_change, this,
            &RotateStageManager::OnUserStageStateChanged);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_head_state_change, this,
            &RotateStageManager::OnUserHeadStateChanged);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_auth_state_change, this,
            &RotateStageManager::OnUserAuthStateChanged);
    connect(bridge, &ZoneFrameWrapper::signal_on_user_pen_state_change, this,
            &RotateStageManager::OnUserPenStateChanged);
}

bool RotateStageManager::Start(int rotateSeconds, int stageCount, const QVector<uint> &uids)
{
    // The timers count milliseconds in an int.
    if (m_started || rotateSeconds <= 0 || rotateSeconds > std::numeric_limits<int>::max() / 1000 ||
        stageCount <= 0)
        return false;
    m_rotateSeconds = rotateSeconds;
    const int maxStage = m_zoneFrame ? m_zoneFrame->get_max_stage_count() : 0;
    // A maximum reported by the zone wins over the caller's count and is lowered by one: 7 gives a
    // limit of 6. The caller's stageCount counts only when the zone reports 0 or is absent.
    m_stageLimit = maxStage != 0 ? maxStage - 1 : stageCount;
    InitRotateList(uids);

    m_rotateTimer->start(rotateSeconds * 1000);
    // An interval of 12 seconds gives 9000 ms here. At 3 seconds or less the timer is not started
    // at all, since no time would be left.
    if (rotateSeconds - kPreOpenLeadSeconds > 0)
        m_preOpenTimer->start((rotateSeconds - kPreOpenLeadSeconds) * 1000);
    m_started = true;
    return true;
}

bool RotateStageManager::Stop()
{
    if (!m_started)
        return false;
    m_rotateTimer->stop();
    m_preOpenTimer->stop();
    // The next Start only adds to the lists, so they have to be empty by then.
    m_onStageList.clear();
    m_offStageList.clear();
    m_started = false;
    return true;
}

bool RotateStageManager::IsStarted() const
{
    return m_started;
}

int RotateStageManager::GetCurrentRotateTime() const
{
    return m_rotateSeconds;
}

// False when there is no zone interface or when get_user returns anything but 0.
bool RotateStageManager::QueryUser(uint uid, Zontra::UserInfo &out) const
{
    return m_zoneFrame && m_zoneFrame->get_user(uid, out) == 0;
}

bool RotateStageManager::IsLocalUser(uint uid) const
{
    Zontra::UserInfo self;
    return m_zoneFrame && m_zoneFrame->get_local_user(self) == 0 && self.uid == uid;
}

bool RotateStageManager::StageFull() const
{
    return int(m_onStageList.size()) >= m_stageLimit;
}

bool RotateStageManager::LockUserForRotate(uint uid)
{
    for (OnStageUser &user : m_onStageList) {
        if (user.uid == uid) {
            user.locked = true;
            return true;
        }
    }
    return false;
}

// Refuses while the user's role or state still calls for the lock; false can also mean that the
// uid is not on stage.
bool RotateStageManager::UnlockUserForRotate(uint uid)
{
    for (OnStageUser &user : m_onStageList) {
        if (user.uid != uid)
            continue;
        if (!ifTheUserShouldUnlock(uid))
            return false;
        user.locked = false;
        return true;
    }
    return false;
}

// Makes room before a user is put on stage by other means than the rotation. It returns false only
// if a rotation is running, the stage is full and everyone on it is locked; the local user needs
// no seat.
bool RotateStageManager::OnSetUserOnStageState(uint uid)
{
    if (!m_started || IsLocalUser(uid))
        return true;
    return FreeStageSeat();
}

// True after a request does not mean the seat is empty yet: the leaving user stays in
// m_onStageList until a signal reports the change.
bool RotateStageManager::FreeStageSeat()
{
    if (!StageFull())
        return true;
    uint leaving = 0;
    if (!GetFirstUnLockedUid(leaving))
        return false;
    ZoneFrameWrapper::GetInstance()->SetUserStageState(leaving, false, true);
    return true;
}

// New arrivals are appended, so the first unlocked entry is the one that has been listed longest.
// On false uid is left untouched.
bool RotateStageManager::GetFirstUnLockedUid(uint &uid)
{
    const auto it = std::find_if(m_onStageList.begin(), m_onStageList.end(),
                                 [](const OnStageUser &user) { return !user.locked; });
    if (it == m_onStageList.end())
        return false;
    uid = it->uid;
    return true;
}

// A user the zone cannot find counts as free to unlock.
bool RotateStageManager::ifTheUserShouldUnlock(uint uid)
{
    Zontra::UserInfo user;
    if (!QueryUser(uid, user))
        return true;
    return !IsTeacher(user.role) && !IsStaff(user.role) && !HasStateBit(user.state, kLockingBits);
}

// The caller's uids go first and so set the order; the rest of the room follows. With uids 5, 8
// and a room of 8, 3, 5 the users are added as 5, 8, 3. Adding a listed uid again would move it to
// the end, which is why those are skipped.
void RotateStageManager::InitRotateList(const QVector<uint> &uids)
{
    QVector<uint> listed;
    for (uint uid : uids) {
        Zontra::UserInfo user;
        QueryUser(uid, user);
        AddUserToRotateList(user);
        listed.append(uid);
    }
    std::list<uint32_t> roomUids;
    if (m_zoneFrame)
        m_zoneFrame->get_user_list(roomUids);
    for (uint32_t uid : roomUids) {
        if (listed.contains(uid))
            continue;
        Zontra::UserInfo user;
        QueryUser(uid, user);
        AddUserToRotateList(user);
    }
}

// Teachers are in neither list. Staff are tracked only while on stage, and enter locked;
// UpdateLockOnUserStateChanged passes over everyone but students, so state changes leave that lock
// in place.
void RotateStageManager::AddUserToRotateList(const Zontra::UserInfo &user)
{
    if (IsTeacher(user.role))
        return;
    if (HasStateBit(user.state, UserStateBit::Stage)) {
        AddUserToOnStageList(user.uid,
                             HasStateBit(user.state, UserStateBit::Head) || IsStaff(user.role));
        return;
    }
    if (IsStudent(user.role))
        AddUserToOffStageList(user.uid);
}

// The uid is removed first, so that it is never listed twice and does not count against the limit
// itself. If no seat can be freed it ends up in neither list.
bool RotateStageManager::AddUserToOnStageList(uint uid, bool locked)
{
    RemoveUserFromRotateList(uid);
    if (!FreeStageSeat())
        return false;
    m_onStageList.push_back(OnStageUser{uid, locked});
    return true;
}

void RotateStageManager::AddUserToOffStageList(uint uid)
{
    RemoveUserFromRotateList(uid);
    m_offStageList.push_back(uid);
}

void RotateStageManager::RemoveUserFromOnStageList(uint uid)
{
    m_onStageList.remove_if([uid](const OnStageUser &user) { return user.uid == uid; });
}

void RotateStageManager::RemoveUserFromOffStageList(uint uid)
{
    m_offStageList.remove(uid);
}

void RotateStageManager::RemoveUserFromRotateList(uint uid)
{
    RemoveUserFromOnStageList(uid);
    RemoveUserFromOffStageList(uid);
}

// Reads the full state afresh, because each signal speaks of one bit while the lock depends on the
// whole mask.
void RotateStageManager::UpdateLockOnUserStateChanged(uint uid)
{
    Zontra::UserInfo user;
    if (!QueryUser(uid, user) || !IsStudent(user.role))
        return;
    if (HasStateBit(user.state, kLockingBits))
        LockUserForRotate(uid);
    else
        UnlockUserForRotate(uid);
}

// With nobody waiting, nobody is sent down. The front user is not removed here, so if no stage
// report arrives the next tick asks for the same user again.
void RotateStageManager::OnRotateTimeout()
{
    if (m_offStageList.empty())
        return;
    if (!FreeStageSeat())
        return;
    ZoneFrameWrapper::GetInstance()->SetUserStageState(
        m_offStageList.front(), true, PeerViewManager::GetInstance()->roomMicOpenState());
}

// Only checks that someone could leave and sends nobody off; the uid found is dropped. The message
// goes to the user at the front, whom OnRotateTimeout would bring up if the lists stay as they
// are.
void RotateStageManager::OnPreOpenCameraTimeout()
{
    if (m_offStageList.empty())
        return;
    uint leaving = 0;
    if (StageFull() && !GetFirstUnLockedUid(leaving))
        return;
    ZoneFrameWrapper::GetInstance()->sendPreOpenCameraMsg(m_offStageList.front());
}

void RotateStageManager::OnAddUser(UserInfo user_info)
{
    if (m_started)
        AddUserToRotateList(user_info);
}

void RotateStageManager::OnDelUser(UserInfo user_info)
{
    if (m_started)
        RemoveUserFromRotateList(user_info.uid);
}

// Files the user by the state the zone holds now, not by the signal's flag. With a limit of 2,
// unlocked students 1 and 2 on stage and 3 waiting, a tick leads to 2 and 3 on stage and 1 at the
// end of the queue.
void RotateStageManager::OnUserStageStateChanged(uint32_t uid, bool /*on_stage*/)
{
    if (!m_started || IsLocalUser(uid))
        return;
    RemoveUserFromRotateList(uid);
    Zontra::UserInfo user;
    QueryUser(uid, user);
    AddUserToRotateList(user);
}

void RotateStageManager::OnUserHeadStateChanged(uint32_t uid, bool /*big_head*/)
{
    if (m_started)
        UpdateLockOnUserStateChanged(uid);
}

void RotateStageManager::OnUserAuthStateChanged(uint32_t uid, bool /*set*/)
{
    if (m_started)
        UpdateLockOnUserStateChanged(uid);
}

void RotateStageManager::OnUserPenStateChanged(uint32_t uid, bool /*set*/)
{
    if (m_started)
        UpdateLockOnUserStateChanged(uid);
}

} // namespace LS
