/*
 * Looks up and changes the praise of a package's members and writes their records back to back
 * into the bytes that go to the room's store.
 */
#include "PKKVPackage.h"

#include <algorithm>

namespace LS {

bool PKKVPackage::increasePraiseIfContains(uint uid, PKUserInfo &out)
{
    const auto it = m_members.find(uid);
    if (it == m_members.end())
        return false;
    ++it->praiseCount;
    out = *it;
    return true;
}

bool PKKVPackage::updateUserInfo(uint uid, const PKUserInfo &info)
{
    const auto it = m_members.find(uid);
    // An unchanged count returns false, so the caller raises no update signal for it.
    if (it == m_members.end() || it->praiseCount == info.praiseCount)
        return false;
    *it = info;
    return true;
}

std::unique_ptr<char[]> PKKVPackage::generateBuffer(int &length) const
{
    // Only the used bytes are counted: 3 members give a length of 21, though the zero-filled
    // buffer still has 900 bytes.
    length = m_members.size() * PKUserInfo::kSize;
    // A package read from the store may hold more members than one this client forms.
    std::unique_ptr<char[]> buffer(new char[size_t(std::max(length, kBufferSize))]());
    char *next = buffer.get();
    for (const PKUserInfo &info : m_members) {
        info.toBytes(next);
        next += PKUserInfo::kSize;
    }
    return buffer;
}

QVector<uint> PKKVPackage::uidToGroup(int team) const
{
    QVector<uint> uids;
    for (const PKUserInfo &info : m_members) {
        if (info.signedTeam() == team)
            uids.append(info.uid);
    }
    return uids;
}

} // namespace LS
