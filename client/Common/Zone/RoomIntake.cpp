/*
 * Decides whether a member's record is taken, by two separate tests. admits gives a uid an
 * allowance for each kind, which refills with time and pays one for a record taken. fitsLine
 * weighs what already waits in the line against the member's share and, for a while after
 * lineDropped, against the room of the members together. Nothing here locks, and the times passed
 * in must come from one clock, since they are subtracted from each other.
 */
#include "RoomIntake.h"

#include <QtDebug>

#include <algorithm>

namespace LS {

constexpr RoomIntake::Rate RoomIntake::kRates[RoomIntake::kKinds];

namespace {

double regained(const RoomIntake::Rate &rate, qint64 sinceMs)
{
    // A time before the last record counts as no time, so it never takes allowance away. Graph
    // events regain 500 x 2,000 / 1,000 = 1,000 in 500 ms.
    return double(std::max<qint64>(sinceMs, 0)) * rate.perSecond / 1000.0;
}

} // namespace

void RoomIntake::forgetRested(Table &table, const Rate &rate, qint64 nowMs)
{
    // At most two a record: the table shrinks as fast as it grows, and a record never waits
    // for a long sweep.
    for (int i = 0; i < 2 && !table.byLastRecord.empty(); ++i) {
        const auto it = table.members.find(table.byLastRecord.front());
        if (it->second.allowance + regained(rate, nowMs - it->second.at) < rate.atOnce)
            return;
        // The list entry and the map entry go together, since a member's place points into the
        // list.
        table.byLastRecord.pop_front();
        table.members.erase(it);
    }
}

bool RoomIntake::admits(Kind kind, uint32_t uid, qint64 nowMs)
{
    const Rate &rate = kRates[kind];
    Table &table = m_tables[kind];
    forgetRested(table, rate, nowMs);
    const auto placed = table.members.emplace(uid, Member());
    Member &member = placed.first->second;
    if (placed.second) {
        member.allowance = rate.atOnce;
        member.at = nowMs;
        member.place = table.byLastRecord.insert(table.byLastRecord.end(), uid);
    } else {
        // splice moves the node without copying it, so member.place stays valid.
        table.byLastRecord.splice(table.byLastRecord.end(), table.byLastRecord, member.place);
    }
    member.allowance =
        std::min(double(rate.atOnce), member.allowance + regained(rate, nowMs - member.at));
    member.at = std::max(member.at, nowMs);
    // A member that was quiet long enough to have its whole allowance again starts anew.
    if (member.allowance >= rate.atOnce)
        member.refusing = false;
    if (member.allowance >= 1) {
        // The fraction left over is kept, so slow refills still add up to a whole record.
        member.allowance -= 1;
        return true;
    }
    if (!member.refusing) {
        member.refusing = true;
        qWarning().nospace() << rate.what << " of member " << uid << " beyond " << rate.perSecond
                             << " a second refused";
    }
    return false;
}

void RoomIntake::clear()
{
    for (Table &table : m_tables) {
        table.members.clear();
        table.byLastRecord.clear();
    }
    m_membersFilledLine = false;
}

namespace {

bool beyond(RoomIntake::Waiting waiting, qint64 bytes, int mostEvents, qint64 mostBytes)
{
    return waiting.events >= mostEvents || waiting.bytes + bytes > mostBytes;
}

constexpr int kMembersRoomEvents = RoomIntake::kLineMembers * RoomIntake::kMemberLineEvents;
constexpr qint64 kMembersRoomBytes = RoomIntake::kLineMembers * RoomIntake::kMemberLineBytes;

} // namespace

RoomIntake::Fit RoomIntake::fitsLine(Waiting own, Waiting all, qint64 bytes, qint64 nowMs)
{
    if (beyond(own, bytes, kMemberLineEvents, kMemberLineBytes))
        return BeyondShare;
    if (!m_membersFilledLine || nowMs - m_membersFilledLineAt >= kLineDropQuietMs ||
        !beyond(all, bytes, kMembersRoomEvents, kMembersRoomBytes))
        return Fits;
    if (!m_membersRoomRefusing) {
        m_membersRoomRefusing = true;
        qWarning().nospace() << "members' events beyond the line's room for " << kLineMembers
                             << " members refused for " << kLineDropQuietMs / 1000
                             << " s after the line was dropped for them";
    }
    return BeyondMembersRoom;
}

void RoomIntake::lineDropped(Waiting all, qint64 nowMs)
{
    // Where the room's other records filled the line, no excess of the members is held against
    // them: 2,027,500 of their events still return here.
    if (all.events <= kMembersRoomEvents && all.bytes <= kMembersRoomBytes)
        return;
    m_membersFilledLine = true;
    m_membersFilledLineAt = nowMs;
    m_membersRoomRefusing = false;
}

} // namespace LS
