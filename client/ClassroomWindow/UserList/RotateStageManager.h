#pragma once

#include "Common/Zone/ZoneFrameWrapper.h"

#include <QObject>
#include <QVector>

#include <list>

class QTimer;

namespace Zontra {
class IZoneFrame;
}

namespace LS {

// The rotating stage of the teacher's client: every N seconds the student who waited
// longest comes on stage, and when the stage is full the first unlocked user on stage
// goes off. Stage changes go through the bridge and come back as its signals; the
// lists follow those reports only.
class RotateStageManager : public QObject
{
    Q_OBJECT

public:
    explicit RotateStageManager(QObject *parent);

    bool Start(int rotateSeconds, int stageCount, const QVector<uint> &uids);
    bool Stop();
    bool IsStarted() const;
    int GetCurrentRotateTime() const;

    bool LockUserForRotate(uint uid);
    bool UnlockUserForRotate(uint uid);
    bool OnSetUserOnStageState(uint uid);

    bool GetFirstUnLockedUid(uint &uid);
    bool ifTheUserShouldUnlock(uint uid);

    void InitRotateList(const QVector<uint> &uids);
    void AddUserToRotateList(const Zontra::UserInfo &user);
    bool AddUserToOnStageList(uint uid, bool locked);
    void AddUserToOffStageList(uint uid);
    void RemoveUserFromOnStageList(uint uid);
    void RemoveUserFromOffStageList(uint uid);
    void RemoveUserFromRotateList(uint uid);
    void UpdateLockOnUserStateChanged(uint uid);

private slots:
    void OnRotateTimeout();
    void OnPreOpenCameraTimeout();
    void OnAddUser(UserInfo user_info);
    void OnDelUser(UserInfo user_info);
    void OnUserStageStateChanged(uint32_t uid, bool on_stage);
    void OnUserHeadStateChanged(uint32_t uid, bool big_head);
    void OnUserAuthStateChanged(uint32_t uid, bool set);
    void OnUserPenStateChanged(uint32_t uid, bool set);

private:
    struct OnStageUser
    {
        uint32_t uid = 0;
        bool locked = false;
    };

    bool QueryUser(uint uid, Zontra::UserInfo &out) const;
    bool IsLocalUser(uint uid) const;
    bool StageFull() const;
    // Sends the first unlocked user on stage off when the stage is full; false when every
    // user on a full stage is locked.
    bool FreeStageSeat();

    bool m_started = false;
    int m_stageLimit = 0;
    int m_rotateSeconds = 0;
    QTimer *m_rotateTimer = nullptr;
    QTimer *m_preOpenTimer = nullptr;
    std::list<OnStageUser> m_onStageList;
    std::list<uint32_t> m_offStageList;
    Zontra::IZoneFrame *m_zoneFrame = nullptr;
};

} // namespace LS
