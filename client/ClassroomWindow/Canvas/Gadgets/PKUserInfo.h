#pragma once

#include <QMetaType>
#include <QtEndian>

#include <cstring>

namespace LS {

#pragma pack(push, 1)
// One contestant of the group contest. The 7 packed little-endian bytes are both the
// record in memory and the record in a member package of the room's store.
struct PKUserInfo
{
    static constexpr int kSize = 7;
    static constexpr quint8 kNoTeam = 0xFF;

    quint32 uid = 0;
    quint8 team = kNoTeam; // 0 red, 1 blue
    quint16 praiseCount = 0;

    // The team as the contest reads it: the byte taken as signed, so no team is -1.
    int signedTeam() const { return qint8(team); }

    // A record from up to kSize bytes; fields beyond them keep their unfilled values.
    static PKUserInfo fromBytes(const char *bytes, int length)
    {
        PKUserInfo info;
        char raw[kSize];
        info.toBytes(raw);
        std::memcpy(raw, bytes, size_t(qBound(0, length, kSize)));
        info.uid = qFromLittleEndian<quint32>(raw);
        info.team = quint8(raw[4]);
        info.praiseCount = qFromLittleEndian<quint16>(raw + 5);
        return info;
    }

    void toBytes(char *out) const
    {
        qToLittleEndian<quint32>(uid, out);
        out[4] = char(team);
        qToLittleEndian<quint16>(praiseCount, out + 5);
    }
};
#pragma pack(pop)

static_assert(sizeof(PKUserInfo) == PKUserInfo::kSize, "a member record is 7 bytes");

} // namespace LS

Q_DECLARE_METATYPE(LS::PKUserInfo)
