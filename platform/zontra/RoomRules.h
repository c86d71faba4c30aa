#pragma once

#include "ZontraTypes.h"

#include <cstdint>

// What a room allows its members, stated once: the room itself applies these rules, and a
// member that reaches a room over a socket applies them to its copy of the room's records to
// answer at once.
namespace Zontra {
namespace Internal {

// A control or chat message's largest size (its length is 16 bits wide in the callbacks).
constexpr uint32_t kMaxMessageBytes = 0xFFFF;

// What a room keeps of its members' doings (the graph record, the key store and the class's
// recording) grows with each event it keeps. Each member may add kMemberKeepBytes to it in all
// (an event counts its data and kKeptEventCost besides), several times what a member writing
// all through a four-hour class adds; and once the room keeps kRoomKeepBytes, only a member still
// under its even share of that among those present adds more. So the room keeps at most twice
// kRoomKeepBytes, and only the member that sends beyond its share is refused.
constexpr uint64_t kMemberKeepBytes = 128ull << 20;
constexpr uint64_t kRoomKeepBytes = 1ull << 30;
constexpr uint64_t kKeptEventCost = 32;

// Teachers and assistants may change others' state and chat whatever the room's rules.
inline bool privilegedRole(int32_t role)
{
    return role == ROLE_TEACHER || role == ROLE_ASSISTANT;
}

// 0 when the sender may chat now, else the code it is refused with.
inline uint32_t chatRefusal(const UserInfo &sender, uint8_t roomBits)
{
    if (privilegedRole(sender.role))
        return 0;
    if (roomBits & ROOM_CHAT_FORBIDDEN)
        return ERR_TEXT_CHAT_LOCKED;
    if (!(sender.state & USER_CHAT))
        return ERR_TEXT_CHAT_LIMITED;
    return 0;
}

// 0 when the sender may make the state change, else the code it is refused with.
// `forEachMember(visit)` calls visit(uid, state bits) for every member of the room.
template<typename ForEachMember>
int stateChangeRefusal(const UserInfo &sender,
                       int32_t operation,
                       uint32_t uid,
                       uint32_t value,
                       int maxStageCount,
                       ForEachMember forEachMember)
{
    const bool set = operation == STATE_OP_SET_USER_BITS;
    const bool userOp = set || operation == STATE_OP_CLEAR_USER_BITS;
    if (!privilegedRole(sender.role)) {
        // Others may only open or close their own microphone and give up their grants.
        if (!userOp || uid != sender.uid)
            return ERR_FORBIDDEN_REQUEST;
        if (set ? (value & ~uint32_t(USER_MIC)) != 0 : (value & USER_KICKED) != 0)
            return ERR_FORBIDDEN_REQUEST;
    }
    if (!set || !(value & USER_STAGE) || maxStageCount <= 0)
        return 0;
    int holders = 0;
    int newcomers = 0;
    forEachMember([&](uint32_t member, uint32_t state) {
        if (state & USER_STAGE)
            ++holders;
        else if (uid == 0 || member == uid)
            ++newcomers;
    });
    return newcomers > 0 && holders + newcomers > maxStageCount ? int(ERR_UP_MIC_FULL) : 0;
}

// 0 when an id request names a known type and a count the room could grant.
inline uint32_t atomicIdRefusal(uint8_t type, uint32_t count)
{
    constexpr uint32_t kMaxObjectId = 0xFFFF; // board object ids are 16 bits wide
    if (count == 0 || type > 1 || (type == 0 && count > kMaxObjectId))
        return ERR_INVALID_PARAM;
    return 0;
}

} // namespace Internal
} // namespace Zontra
