#pragma once

#include "ZontraTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zontra {
namespace Internal {

class Endpoint;
class Room;

// A member's hold on one room: the room's operations with the member as their sender, and the
// member's view of the room's records. The room may be in this process (LocalRoom) or held by a
// room host that the member reaches over a socket (ServedRoom); either way the room's events
// reach the member's Endpoint in the order the room made them. Operations answer at once: 0, or
// the code the room refuses with.
class RoomAccess
{
public:
    virtual ~RoomAccess() = default;

    virtual uint32_t roomId() const = 0;
    virtual bool user(uint32_t uid, UserInfo &out) const = 0;
    virtual bool userState(uint32_t uid, uint32_t &state) const = 0;
    virtual std::vector<UserInfo> users() const = 0;
    virtual int maxStageCount() const = 0;

    virtual int
    sendMessage(uint32_t dst, uint16_t priority, const std::string &data, bool chat) = 0;
    virtual int stateOp(int32_t operation, uint32_t uid, uint32_t value) = 0;
    virtual int kvSet(uint32_t key, const std::string &data) = 0;
    virtual int kvDelete(uint32_t key) = 0;
    virtual int graph(bool reliable, const std::string &data) = 0;
    virtual int atomicId(uint8_t type, uint32_t count) = 0;
    virtual void publish(uint8_t stream, bool on, uint32_t width, uint32_t height) = 0;
    // Leaves the room: the others hear of it, and the room's events stop reaching the member.
    virtual void leave() = 0;
};

// A room of this process, joined by one member.
class LocalRoom : public RoomAccess
{
public:
    LocalRoom(std::shared_ptr<Room> room, uint32_t uid, std::shared_ptr<Endpoint> endpoint);

    uint32_t roomId() const override;
    bool user(uint32_t uid, UserInfo &out) const override;
    bool userState(uint32_t uid, uint32_t &state) const override;
    std::vector<UserInfo> users() const override;
    int maxStageCount() const override;

    int sendMessage(uint32_t dst, uint16_t priority, const std::string &data, bool chat) override;
    int stateOp(int32_t operation, uint32_t uid, uint32_t value) override;
    int kvSet(uint32_t key, const std::string &data) override;
    int kvDelete(uint32_t key) override;
    int graph(bool reliable, const std::string &data) override;
    int atomicId(uint8_t type, uint32_t count) override;
    void publish(uint8_t stream, bool on, uint32_t width, uint32_t height) override;
    void leave() override;

private:
    const std::shared_ptr<Room> m_room;
    const uint32_t m_uid;
    const std::shared_ptr<Endpoint> m_endpoint;
};

} // namespace Internal
} // namespace Zontra
