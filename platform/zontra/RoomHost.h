#pragma once

#include "WireConnection.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Zontra {
namespace Internal {

class HostedMember;
class Journal;
class Room;

// Serves the process's rooms (RoomService) over TCP: one thread polls every connection, takes
// members' operations to their Room and writes what the rooms tell them. Members join with a
// ticket the host issued; peekers ask in which rooms the users they watch are.
class RoomHost
{
public:
    using Clock = std::chrono::steady_clock;

    // What one member may have waiting to be written beyond its join's snapshot: some sixteen
    // seconds of a crowd of fifty writers. A member that falls that far behind is disconnected
    // (it reconnects and takes the room as it stands).
    static constexpr size_t kLiveBytesPerMember = 8u << 20;
    // Connections at once; more wait in the system's queue until some end.
    static constexpr size_t kMaxConnections = 512;

    static RoomHost &instance();

    bool start(const std::string &address, uint16_t port, std::string &error);
    void stop();
    uint16_t port() const;

    std::string issueTicket(uint32_t roomId, uint32_t uid, int32_t role);
    void allowPeeker(uint32_t uid);

    void setRecordingFolder(const std::string &folder);
    int restoreRooms();

    // The loop's own thread: what a room delivers there is written at the loop's next turn.
    bool onLoopThread() const { return std::this_thread::get_id() == m_loopThread; }
    void wake() { m_wakeup.wake(); }

private:
    struct Ticket
    {
        uint32_t room = 0;
        uint32_t uid = 0;
        int32_t role = 0;
        Clock::time_point expires;
    };

    RoomHost() = default;
    void run();
    void accept();
    bool handle(HostedMember &member, uint8_t type, Wire::Reader &reader);
    bool join(HostedMember &member, Wire::Reader &reader);
    bool peek(HostedMember &member, Wire::Reader &reader);
    bool memberOperation(HostedMember &member, uint8_t type, Wire::Reader &reader);
    void answerPeek(HostedMember &member);
    void tick(Clock::time_point now);
    void drop(const std::shared_ptr<HostedMember> &member);
    bool takeTicket(const std::string &ticket, uint32_t room, uint32_t uid, int32_t &role);
    std::shared_ptr<Journal> journalFor(uint32_t roomId);
    void flushJournals();

    mutable std::mutex m_mutex; // the members below, up to the loop's own
    std::map<std::string, Ticket> m_tickets;
    std::set<uint32_t> m_peekers;
    std::string m_recordingFolder;
    std::map<uint32_t, std::pair<std::weak_ptr<Room>, std::shared_ptr<Journal>>> m_journals;
    uint16_t m_port = 0;
    bool m_stopping = false;

    // The loop's.
    std::mutex m_controlMutex; // starts and stops in turn
    std::thread m_thread;
    std::thread::id m_loopThread;
    Wakeup m_wakeup;
    int m_listener = -1;
    std::vector<std::shared_ptr<HostedMember>> m_members;
};

} // namespace Internal
} // namespace Zontra
