#pragma once

#include "RoomAccess.h"
#include "RoomWire.h"
#include "UserTable.h"
#include "WireConnection.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Zontra {
namespace Internal {

class Endpoint;
using RoomTask = std::function<void(IWBZoneEvent &)>;

// A room that a room host holds, joined over a socket. A thread of its own connects, joins with
// the ticket, and hands the room's events to the member's Endpoint as the room sends them; it
// keeps a copy of the members' records and the room's bits from those events, so that reads
// and the room's rules answer at once, and operations go out without waiting for the host.
// When the connection is lost the Endpoint hears on_disconnect_notify (or on_connect_notify
// with an error before the join was taken).
class ServedRoom : public RoomAccess
{
public:
    struct Address
    {
        std::string host;
        uint16_t port = 0;
    };
    // Told on the link's own thread: the host took the join (the member's own record is known),
    // and the link ended by itself (lost or refused; not after leave()).
    struct Hooks
    {
        std::function<void()> joined;
        std::function<void()> ended;
    };

    // How long a connect keeps trying (the host may be starting again).
    static constexpr auto kConnectPatience = std::chrono::seconds(5);
    // What may wait to be sent while the host does not read: beyond it the link counts as lost.
    static constexpr size_t kOutgoingBytes = 64u << 20;

    ServedRoom(Address address,
               uint32_t roomId,
               uint32_t uid,
               std::string ticket,
               std::string name,
               std::shared_ptr<Endpoint> endpoint,
               Hooks hooks = Hooks());
    ~ServedRoom() override;
    ServedRoom(const ServedRoom &) = delete;
    ServedRoom &operator=(const ServedRoom &) = delete;

    bool joined() const;

    uint32_t roomId() const override { return m_roomId; }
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
    void run();
    int connect();
    bool converse(WireConnection &connection);
    bool handle(uint8_t type, Wire::Reader &reader);
    void keep(const Wire::DecodedEvent &event);
    // Queues a frame for the host; the refusal code when the member is not in the room.
    int send(const std::string &frame);
    bool stopping() const;

    const Address m_address;
    const uint32_t m_roomId;
    const uint32_t m_uid;
    const std::string m_ticket;
    const std::string m_name;
    const std::shared_ptr<Endpoint> m_endpoint;
    const Hooks m_hooks;

    UserTable m_users;
    mutable std::mutex m_mutex; // what follows
    uint8_t m_roomBits = 0;
    int m_maxStageCount = 0;
    bool m_joined = false;
    bool m_stopping = false;
    bool m_lost = false;
    std::shared_ptr<WireConnection> m_connection;

    // The link's own.
    bool m_greeted = false;
    enum class Answer { None, Refused, Taken };
    Answer m_answer = Answer::None; // the connect notice the member heard
    std::vector<RoomTask> m_batch;

    Wakeup m_wakeup;
    std::thread m_thread;
};

} // namespace Internal
} // namespace Zontra
