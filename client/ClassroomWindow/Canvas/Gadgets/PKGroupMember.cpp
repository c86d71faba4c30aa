#include "PKGroupMember.h"

#include "ClassroomWindow/Camera/PeerViewManager.h"

namespace LS {

PKGroupMember *PKGroupMember::get()
{
    static PKGroupMember members;
    return &members;
}

void PKGroupMember::addMember(uint uid, int team)
{
    m_teams.insert(uid, team);
    PeerViewManager::GetInstance()->setPeerViewPKGroup(uid, team);
}

void PKGroupMember::clear()
{
    m_teams.clear();
    // After a class has ended there are no seats to clear, and no manager to make.
    if (PeerViewManager::IsCreated())
        PeerViewManager::GetInstance()->clearAllPKGroupInfo();
}

int PKGroupMember::groupToMemberUid(uint uid) const
{
    return m_teams.value(uid, -1);
}

} // namespace LS
