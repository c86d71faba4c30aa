/*
 * Carries a member's calls to a Room held by this same process. Calls that change the room or send
 * something pass the stored uid as their sender, so the caller never names one; lookups go through
 * without it. Whatever the room returns comes back from the same call, as nothing is queued or
 * cached in between.
 */
#include "RoomAccess.h"

#include "Room.h"

namespace Zontra {
namespace Internal {

LocalRoom::LocalRoom(std::shared_ptr<Room> room, uint32_t uid, std::shared_ptr<Endpoint> endpoint)
    : m_room(std::move(room)), m_uid(uid), m_endpoint(std::move(endpoint))
{
}

uint32_t LocalRoom::roomId() const
{
    return m_room->id();
}

bool LocalRoom::user(uint32_t uid, UserInfo &out) const
{
    return m_room->user(uid, out);
}

bool LocalRoom::userState(uint32_t uid, uint32_t &state) const
{
    return m_room->userState(uid, state);
}

std::vector<UserInfo> LocalRoom::users() const
{
    return m_room->users();
}

int LocalRoom::maxStageCount() const
{
    return m_room->maxStageCount();
}

int LocalRoom::sendMessage(uint32_t dst, uint16_t priority, const std::string &data, bool chat)
{
    return m_room->sendMessage(m_uid, dst, priority, data, chat);
}

int LocalRoom::stateOp(int32_t operation, uint32_t uid, uint32_t value)
{
    return m_room->stateOp(m_uid, operation, uid, value);
}

int LocalRoom::kvSet(uint32_t key, const std::string &data)
{
    return m_room->kvSet(m_uid, key, data);
}

int LocalRoom::kvDelete(uint32_t key)
{
    return m_room->kvDelete(m_uid, key);
}

int LocalRoom::graph(bool reliable, const std::string &data)
{
    return m_room->graph(m_uid, reliable, data);
}

int LocalRoom::atomicId(uint8_t type, uint32_t count)
{
    return m_room->atomicId(m_uid, type, count);
}

void LocalRoom::publish(uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    m_room->publish(m_uid, stream, on, width, height);
}

void LocalRoom::leave()
{
    // The room gets a bare pointer along with the uid; the shared_ptr held here keeps the endpoint
    // alive through the call.
    m_room->leave(m_uid, m_endpoint.get());
}

} // namespace Internal
} // namespace Zontra
