#pragma once

#include "PKUserInfo.h"

#include <QMap>
#include <QVector>

#include <memory>

namespace LS {

// One member package of the group contest: up to 128 contestants kept by uid, written
// under one key of the room's store.
class PKKVPackage
{
public:
    static constexpr int kCapacity = 128;
    // The size of the buffer a package is written from; a full package takes 896 bytes.
    static constexpr int kBufferSize = 900;

    explicit PKKVPackage(int number = 0) : m_number(number) {}

    int number() const { return m_number; }
    int capacity() const { return kCapacity; }
    int memberCount() const { return m_members.size(); }
    bool isFull() const { return m_members.size() >= kCapacity; }
    bool isEmpty() const { return m_members.isEmpty(); }

    QMap<quint32, PKUserInfo> userInfoMap() const { return m_members; }
    // Adds the record, replacing an earlier one of the same uid.
    void insert(const PKUserInfo &info) { m_members.insert(info.uid, info); }

    // Counts one praise for uid when it is a member and hands out the updated record.
    bool increasePraiseIfContains(uint uid, PKUserInfo &out);
    // Takes over info for a member whose praise count differs; a changed team alone is not
    // taken over.
    bool updateUserInfo(uint uid, const PKUserInfo &info);
    // The members' records in uid order; length is the number of bytes that hold them.
    std::unique_ptr<char[]> generateBuffer(int &length) const;
    // The uids of the members of that team (-1: members without a team), in uid order.
    QVector<uint> uidToGroup(int team) const;

private:
    int m_number = 0;
    QMap<quint32, PKUserInfo> m_members;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::PKKVPackage)
