#pragma once

#include "GraphRecord.h"
#include "RoomRules.h"
#include "UserTable.h"
#include "ZontraTypes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Zontra {

class IWBZoneEvent;

namespace Internal {

struct RecordedLine;

using RoomTask = std::function<void(IWBZoneEvent &)>;

// Where a member's events go. A batch is delivered whole, in order.
class Endpoint
{
public:
    virtual ~Endpoint() = default;
    virtual void deliver(std::vector<RoomTask> batch) = 0;
    // A joiner's copy of the graph log: on_graph_sync_data for each event, then its end. An
    // endpoint may take it a part at a time; the room's later events come after it either way.
    virtual void deliverRecord(GraphRecord::Copy log);
    // Another member's stream starts (with its picture size) or stops.
    virtual void setRemoteStream(
        uint32_t /*uid*/, uint8_t /*stream*/, bool /*on*/, uint32_t /*width*/, uint32_t /*height*/)
    {
    }
};

// The lines of a room's recording, one after another in large buffers, each ended by '\n': a
// long class keeps its text and no more, and a recording is written out a buffer at a time.
class RecordingLines
{
public:
    void append(const std::string &line);
    // visit(line, length) for every line in order.
    template<typename Visit> void forEach(Visit visit) const
    {
        for (const std::string &chunk : m_chunks) {
            size_t start = 0;
            for (size_t end = chunk.find('\n'); end != std::string::npos;
                 start = end + 1, end = chunk.find('\n', start))
                visit(chunk.data() + start, end - start);
        }
    }
    const std::vector<std::string> &chunks() const { return m_chunks; }

private:
    std::vector<std::string> m_chunks;
};

// One room of the in-process service: members with state bits and roles, room bits,
// a key-value store, the graph-event log and id counters. Every operation runs under
// the room's lock, so all members see the same order of events; only a joiner's copy of the
// graph log is handed over outside it.
class Room
{
public:
    explicit Room(uint32_t id);

    uint32_t id() const { return m_id; }

    // 0 or an error code. The joining member gets the connect notice, the others already
    // present, the store and the graph log (in the order the room took its events), then what
    // happened since. The log is handed over without the room's lock: the room's events for the
    // joiner wait behind it meanwhile, and the others' calls never wait for it.
    uint32_t join(const UserInfo &user, const std::shared_ptr<Endpoint> &endpoint);
    void leave(uint32_t uid, const Endpoint *endpoint);

    bool user(uint32_t uid, UserInfo &out) const;
    // A member's state bits alone, without copying the rest of the record.
    bool userState(uint32_t uid, uint32_t &state) const;
    std::vector<UserInfo> users() const;
    // Tests: the lock the room holds while it hands events over.
    std::mutex &handOverLock() const { return m_mutex; }
    uint16_t modeWord() const;
    uint16_t state() const;

    int sendMessage(
        uint32_t sender, uint32_t dst, uint16_t priority, const std::string &data, bool chat);
    int stateOp(uint32_t sender, int32_t operation, uint32_t uid, uint32_t value);
    int kvSet(uint32_t sender, uint32_t key, const std::string &data);
    int kvDelete(uint32_t sender, uint32_t key);
    int graph(uint32_t sender, bool reliable, const std::string &data);
    int atomicId(uint32_t sender, uint8_t type, uint32_t count);
    void setNextAtomicId(uint8_t type, uint32_t value);
    // The sender's stream starts, changes its size or stops; the others hear of it.
    void publish(uint32_t sender, uint8_t stream, bool on, uint32_t width, uint32_t height);

    std::map<uint32_t, std::string> store() const;
    // The graph log event by event, a run repeated as often as it stands for.
    std::vector<std::pair<uint32_t, std::string>> graphLog() const;
    void appendGraphLog(std::vector<std::pair<uint32_t, std::string>> events);
    void appendGraphRun(uint32_t sender, std::string event, uint64_t count);
    // Appends what `next` gives until it returns false, under one hold of the lock.
    void appendGraphEvents(const std::function<bool(uint32_t &, std::string &)> &next);
    // The memory the graph log takes.
    size_t graphLogCapacity() const;
    void setMaxStageCount(int count);
    int maxStageCount() const;
    void setRecording(bool on);
    void setKeepBounds(uint64_t member, uint64_t room);
    bool saveRecording(const std::string &path) const;
    // Hands every line the recording takes to `sink` as well, as it is taken (under the room's
    // lock: the sink only keeps it).
    // The lines taken so far come first.
    void setRecordSink(std::function<void(const std::string &line)> sink);
    // When the recording started, in seconds since the epoch.
    int64_t recordingStart() const;
    // Takes up a recording of this room made before: the keys, the graph record, the room's state
    // and id counters as they stood at its end, and the recording itself, which goes on. For a
    // room that nobody has joined yet.
    void restore(int64_t startSeconds, const std::vector<RecordedLine> &lines);

private:
    // A joiner's events while its copy of the graph log is handed over.
    using Waiting = std::vector<RoomTask>;

    struct Member
    {
        UserInfo info;
        std::shared_ptr<Endpoint> endpoint;
        std::vector<std::pair<uint32_t, uint32_t>> idBlocks; // (first id, count) granted
        std::shared_ptr<Waiting> waiting;                    // set while it joins
    };

    struct Picture
    {
        uint32_t width = 0;
        uint32_t height = 0;
    };

    void sendTo(uint32_t uid, RoomTask task);
    void broadcast(const RoomTask &task, uint32_t except = 0);
    void deliver(Member &member, std::vector<RoomTask> batch);
    void changeUserBits(Member &member, uint32_t newBits);
    // Called with the room's lock held, whenever a member's record changes.
    void setReadersCopy(const UserInfo &info);
    void removeMember(std::map<uint32_t, Member>::iterator it);
    void stopPublications(uint32_t sender);
    int refuse(uint32_t sender, uint32_t code);
    // Counts an event of the sender's with `bytes` of data into what the room keeps; false, and
    // nothing counted, when that is beyond the sender's share.
    bool keep(uint32_t sender, size_t bytes);
    int checkStateChange(uint32_t sender, int32_t operation, uint32_t uid, uint32_t value);
    uint32_t freeObjectIds(uint32_t from, uint32_t count) const;
    void record(const std::string &line);
    void recordLine(std::string line);
    uint16_t modeWordLocked() const;

    mutable std::mutex m_mutex;
    const uint32_t m_id;
    std::map<uint32_t, Member> m_members;
    // The members' records as readers see them, under a lock of their own: the room holds its
    // lock while it hands an event to every member, and a member asking for its own record at
    // every turn must not wait for that. Written under both locks, that one taken first.
    UserTable m_users;
    uint8_t m_roomBits = 0;
    uint8_t m_roomMode = 0;
    uint16_t m_roomState = 0;
    // Values shared with the tasks that carry them.
    std::map<uint32_t, std::shared_ptr<const std::string>> m_store;
    GraphRecord m_graphLog;
    std::map<std::pair<uint32_t, uint8_t>, Picture> m_publications;
    std::vector<uint32_t> m_kicked; // members to remove once their kick has been told
    uint32_t m_nextObjectId = 1;
    uint32_t m_nextZOrder = 1;
    int m_maxStageCount = 0;
    std::chrono::steady_clock::time_point m_created;
    int64_t m_createdSeconds;
    RecordingLines m_timeline;
    std::atomic<bool> m_recording{true};
    std::map<uint32_t, uint64_t> m_kept; // what each member added to what the room keeps
    uint64_t m_keptInAll = 0;
    uint64_t m_memberKeep = kMemberKeepBytes;
    uint64_t m_roomKeep = kRoomKeepBytes;
    std::function<void(const std::string &)> m_recordSink;
};

// All rooms of the process and the roles that joining users get.
class RoomService
{
public:
    static RoomService &instance();

    std::shared_ptr<Room> room(uint32_t id);
    std::shared_ptr<Room> find(uint32_t id) const;
    // The room the uid is in, 0 when none.
    uint32_t roomOf(uint32_t uid) const;
    // The member record a zone frame's user joins with: the role the service gave (a student's
    // when 0) and the chat bit, unless a test preset the user.
    UserInfo profile(uint32_t roomId, uint32_t uid, const std::string &name, int32_t role) const;
    void preset(uint32_t roomId, uint32_t uid, int32_t role, uint32_t state);
    void reset();

private:
    mutable std::mutex m_mutex;
    std::map<uint32_t, std::shared_ptr<Room>> m_rooms;
    std::map<std::pair<uint32_t, uint32_t>, std::pair<int32_t, uint32_t>> m_presets;
};

// The role a room's data names as its numeric "role" field; 0 when it names none.
int roleFromRoomData(const std::string &roomData);
// A plain string field of a room's data (a JSON object from the service): without escapes, at
// most 256 bytes; empty otherwise.
std::string roomDataString(const std::string &roomData, const char *key);
// The room host that a room's data names in its "room_addr" field ("host:port", a host in
// brackets for an IPv6 address); false when it names none, or not a usable one.
bool servedRoomAddress(const std::string &roomData, std::string &host, uint16_t &port);

// The callback that reports one user state bit.
void reportBit(IWBZoneEvent &sink, uint32_t bit, uint32_t uid, bool set);

std::string toHex(const std::string &bytes);
std::string fromHex(const std::string &text);

} // namespace Internal
} // namespace Zontra
