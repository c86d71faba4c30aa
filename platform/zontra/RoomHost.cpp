/*
 * Serves rooms to members that connect over TCP. One thread runs a poll loop that accepts
 * connections, turns their frames into Room calls and writes out what waits for them. Rooms hand
 * events to a HostedMember on any thread; it encodes or stores them under its own lock and wakes
 * the loop. A join needs a ticket issued beforehand, and a peek needs an allowed uid. Recordings
 * gather in memory as Journals and are written on the loop's tick, when the loop ends and after a
 * restore.
 */
#include "RoomHost.h"

#include "Recording.h"
#include "Room.h"
#include "RoomRules.h"
#include "ZontraRoomHost.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <unistd.h>

namespace Zontra {
namespace Internal {

namespace {

constexpr auto kTicketLife = std::chrono::minutes(10);
constexpr size_t kMaxTickets = 100000;
// A turn of the loop reads at most this much from one connection, so that one busy member
// cannot keep the others waiting.
constexpr size_t kReadBudget = 256 * 1024;
// The join's snapshot is written as the socket takes it, in steps of about this much: small
// enough that a turn of the loop spent on it keeps the others' events waiting for no time.
constexpr size_t kSnapshotStep = 64 * 1024;
// A refused connection's answer is written for at most this long before it is closed.
constexpr auto kClosingGrace = std::chrono::seconds(2);

// Each 32-bit word gives eight hex digits, lowest four bits first, so a ticket has 64 characters.
// A word of 0x1A, for example, becomes "a1000000".
std::string randomTicket()
{
    static std::mutex mutex;
    static std::random_device device;
    // One device serves all threads, and overlapping calls on the same random_device would be a
    // data race.
    std::lock_guard<std::mutex> lock(mutex);
    static const char digits[] = "0123456789abcdef";
    std::string ticket;
    for (int i = 0; i < 8; ++i) {
        uint32_t word = device();
        for (int j = 0; j < 8; ++j, word >>= 4)
            ticket.push_back(digits[word & 0xF]);
    }
    return ticket;
}

} // namespace

// A room's recording as a file that grows as the room goes on.
class Journal
{
public:
    Journal(std::string path, int64_t startSeconds) : m_path(std::move(path)), m_start(startSeconds)
    {
    }

    // Touches memory only. flush() holds m_mutex just for a swap, so a room that adds a line does
    // not wait for the disk.
    void add(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending += line;
        m_pending += '\n';
    }

    // The first flush writes the whole file anew (under a temporary name, put in place when
    // complete); the later ones append.
    void flush()
    {
        std::string lines;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The swap leaves m_pending empty, and lines added from here on belong to the next
            // flush.
            lines.swap(m_pending);
        }
        std::lock_guard<std::mutex> writing(m_fileMutex);
        if (!m_written) {
            // The rename replaces the old file in one step, so a reader finds either the former
            // recording or the complete new one, not a half-written file.
            const std::string temporary = m_path + ".part";
            if (!writeAll(temporary, O_TRUNC, recordingHeader(m_start) + lines) ||
                std::rename(temporary.c_str(), m_path.c_str()) != 0)
                return;
            m_written = true;
            return;
        }
        if (!lines.empty())
            writeAll(m_path, O_APPEND, lines);
    }

private:
    // write() may take only part of the bytes: if it takes 60 of 100, done is 60 and the next call
    // starts there. An interrupted call is repeated; another error or a zero return ends the loop,
    // and the result is then false.
    static bool writeAll(const std::string &path, int mode, const std::string &bytes)
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0600);
        if (fd < 0)
            return false;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                break;
            done += size_t(put);
        }
        ::close(fd);
        return done == bytes.size();
    }

    const std::string m_path;
    const int64_t m_start;
    std::mutex m_mutex;
    std::string m_pending;
    // Held through a whole file write so that two flushes cannot mix their bytes; it guards
    // m_written too. It is taken only after m_mutex is released.
    std::mutex m_fileMutex;
    bool m_written = false;
};

// One connection to the host: a member of a room once it joined, or a peeker. Its room hands it
// events on any thread (under the room's lock); they are written out by the host's loop.
class HostedMember : public Endpoint, public std::enable_shared_from_this<HostedMember>
{
public:
    // A connection goes from Greeting to Ready with its hello, then to Member by a join or to
    // Peeker by a peek. A refused join leads to Closing, where the connection only waits for the
    // refusal to be written.
    enum class State { Greeting, Ready, Member, Peeker, Closing };

    HostedMember(RoomHost &host, int fd) : connection(fd), m_host(host) {}

    WireConnection connection;

    // The loop's alone.
    State state = State::Greeting;
    // Set by join() and reset when the join is refused or the member is dropped, so drop() can
    // tell from it whether there is a room to leave.
    std::shared_ptr<Room> room;
    uint32_t uid = 0;
    // The uids of the latest peek; each tick answers for them again.
    std::vector<uint32_t> watched;
    RoomHost::Clock::time_point closingSince;
    // Marks the member for removal at the end of the loop's turn, so that m_members does not
    // shrink while it is being walked.
    bool dropped = false;

    // Before the join: what the member learns of itself ahead of the room's snapshot.
    void prepare(const UserInfo &self, int maxStageCount)
    {
        // join() has to call this before Room::join, because the first batch makes deliver() write
        // these values into the Joined frame.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_self = self;
        m_maxStageCount = maxStageCount;
    }

    // Only the first batch is kept as tasks, for pump() to encode step by step. Later batches are
    // encoded right here, on the caller's thread, and queued as live frames. After an overflow or
    // a close, batches are discarded.
    void deliver(std::vector<RoomTask> batch) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_overflow || m_closed)
            return;
        if (m_stage == Stage::Fresh) {
            // The join's batch: the member's own record first, then the snapshot, written as the
            // socket takes it rather than all at once.
            m_stage = Stage::Snapshot;
            std::string frames;
            Wire::Writer writer(frames);
            writer.begin(Wire::Frame::Joined).user(m_self).u32(uint32_t(m_maxStageCount));
            writer.end();
            connection.send(frames, SIZE_MAX);
            m_snapshot.assign(std::make_move_iterator(batch.begin()),
                              std::make_move_iterator(batch.end()));
            // The snapshot moves only in pump(), on the loop's thread, so a batch from another
            // thread has to end the poll.
            wakeLoop();
            return;
        }
        std::string frames;
        Wire::EventWriter writer(frames);
        for (const RoomTask &task : batch)
            task(writer);
        queueLive(frames);
    }

    // Keeps the log for pump() while the snapshot is being written and no log is held yet;
    // otherwise the base class handles it. That call comes after the lock is released, since
    // m_mutex is not recursive and a base that called deliver() would deadlock.
    void deliverRecord(GraphRecord::Copy log) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_overflow || m_closed)
                return;
            if (m_stage == Stage::Snapshot && !m_record) {
                m_record = std::make_unique<GraphRecord::Copy>(std::move(log));
                wakeLoop();
                return;
            }
        }
        Endpoint::deliverRecord(std::move(log));
    }

    void
    setRemoteStream(uint32_t uid, uint8_t stream, bool on, uint32_t width, uint32_t height) override
    {
        std::string frames;
        Wire::Writer writer(frames);
        writer.begin(Wire::Frame::Stream).u32(uid).u8(stream).u8(on ? 1 : 0).u32(width).u32(height);
        writer.end();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_overflow && !m_closed)
            queueLive(frames);
    }

    // Frames of the host's own (answers, pings), written after what waits.
    void sendOwn(const std::string &frames)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A hello comes while the stage is still Fresh and so goes straight to the connection,
        // whereas a ping during the snapshot is held back with the room's events.
        if (!m_overflow && !m_closed)
            queueLive(frames);
    }

    // Moves the next part of the snapshot into the connection once it has written what it
    // holds, and what came meanwhile once the snapshot is all out. The loop's.
    void pump()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A new step is built only while less than 64 KiB waits. A slow socket thus leaves about
        // 128 KiB of encoded snapshot in memory at most, plus what the last event or chunk of the
        // log ran over.
        while (m_stage == Stage::Snapshot && connection.waitingBytes() < kSnapshotStep) {
            std::string frames;
            Wire::EventWriter writer(frames);
            while (!m_snapshot.empty() && frames.size() < kSnapshotStep) {
                m_snapshot.front()(writer);
                m_snapshot.pop_front();
            }
            // The graph log follows the last task. The stage cannot turn Live without it, so the
            // room has to call deliverRecord() for each member it sends a first batch to, or live
            // frames stay in m_held.
            if (m_snapshot.empty() && m_record && !m_recordDone) {
                // Some thousand events at a time, until a step's worth of bytes is written.
                while (frames.size() < kSnapshotStep && !m_recordDone) {
                    // m_recordAt keeps the place in the log between calls and between turns of the
                    // loop; a false result means that the end is reached.
                    m_recordDone = !m_record->forEachFrom(
                        m_recordAt, 1024, [&](uint32_t sender, const char *data, int length) {
                            writer.on_graph_sync_data(SYNC_ITEM, sender, data, length);
                        });
                }
                if (m_recordDone) {
                    // Goes out once, right behind the last item, because m_recordDone bars this
                    // block from then on.
                    writer.on_graph_sync_data(SYNC_END, 0, nullptr, 0);
                    m_record.reset();
                }
            }
            connection.send(frames, SIZE_MAX);
            if (m_snapshot.empty() && m_recordDone) {
                // The stage changes and the held frames go out under one lock. A frame queued by
                // another thread therefore lands either in m_held before this point or in the
                // connection behind it, and the order is kept.
                m_stage = Stage::Live;
                connection.send(m_held, SIZE_MAX);
                // Swapping with an empty string gives the buffer back, which clear() would not
                // promise.
                std::string().swap(m_held);
            }
            // Without this the loop would spin with the lock held while the log has not come: the
            // tasks are all written, nothing waits in the connection, and the stage is still
            // Snapshot.
            if (frames.empty())
                break;
        }
    }

    bool wantsToWrite()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // POLLOUT is wanted through the whole snapshot, even with no bytes waiting, so that poll
        // returns as soon as the socket can take another step.
        return m_stage == Stage::Snapshot || connection.waitingBytes() > 0;
    }

    bool overflowed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_overflow;
    }

    // Nothing more is queued; what was queued goes.
    void close()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so a delivery on another thread either finished before this or sees
        // the flag and queues nothing.
        m_closed = true;
        m_snapshot.clear();
        m_record.reset();
        std::string().swap(m_held);
    }

private:
    // Called with the lock held.
    void queueLive(const std::string &frames)
    {
        // Taken before the send. If bytes were waiting already, or the snapshot is under way, the
        // loop is asking for POLLOUT anyway and needs no wake.
        const bool wasIdle = m_stage != Stage::Snapshot && connection.waitingBytes() == 0;
        if (m_stage == Stage::Snapshot) {
            // Checked before appending, so m_held does not grow past the limit. The frame that
            // would pass it is not stored; the member is marked instead, and the loop drops it
            // rather than let it go on with a gap in its events.
            if (m_held.size() + frames.size() > RoomHost::kLiveBytesPerMember)
                m_overflow = true;
            else
                m_held += frames;
        } else if (!connection.send(frames, RoomHost::kLiveBytesPerMember + kSnapshotStep)) {
            m_overflow = true;
        }
        if (m_overflow || wasIdle)
            wakeLoop();
    }

    void wakeLoop()
    {
        // On the loop's own thread the frames are noticed without a wake, either by this turn's
        // flush or by the next poll, which then asks for POLLOUT.
        if (!m_host.onLoopThread())
            m_host.wake();
    }

    RoomHost &m_host;
    std::mutex m_mutex;
    // Fresh until the room hands over the join's batch; then the snapshot (the batch and the
    // graph log) is written as the socket takes it, while what the room sends meanwhile waits.
    enum class Stage { Fresh, Snapshot, Live };

    UserInfo m_self;
    int m_maxStageCount = 0;
    Stage m_stage = Stage::Fresh;
    bool m_overflow = false;
    bool m_closed = false;
    std::deque<RoomTask> m_snapshot;
    std::unique_ptr<GraphRecord::Copy> m_record;
    GraphRecord::Copy::Position m_recordAt;
    bool m_recordDone = false;
    std::string m_held; // live frames that came while the snapshot was being written
};

RoomHost &RoomHost::instance()
{
    static RoomHost *host = new RoomHost; // outlives every static that a room may touch
    return *host;
}

// A loop that already runs is stopped and joined first, which drops its connections, and then the
// new listener is opened. m_controlMutex is held throughout so that start and stop cannot overlap.
// When listening fails the result is false and no loop runs.
bool RoomHost::start(const std::string &address, uint16_t port, std::string &error)
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (m_thread.joinable()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Has to be set before the wake, or the loop could wake, still read false and go back to
        // poll. The lock is released before the join because the loop takes it on every turn.
        m_stopping = true;
    }
    if (m_thread.joinable()) {
        m_wakeup.wake();
        m_thread.join();
    }
    uint16_t bound = 0;
    const int listener = listenTcp(address, port, bound, error);
    if (listener < 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The new loop would end on its first turn if this still held the value that stopped the
        // old one.
        m_stopping = false;
        m_port = bound;
    }
    // Needs no lock: the former loop has been joined and the new one is not started yet.
    m_listener = listener;
    m_thread = std::thread([this] { run(); });
    return true;
}

// Returns once the loop has dropped its members, closed the listener and flushed the journals.
// With no loop running the join is skipped. It must not be called on the loop's thread, which
// would then be joining itself.
void RoomHost::stop()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wakeup.wake();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_port = 0;
}

uint16_t RoomHost::port() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_port;
}

std::string RoomHost::issueTicket(uint32_t roomId, uint32_t uid, int32_t role)
{
    const std::string ticket = randomTicket();
    const Clock::time_point now = Clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each issue sweeps out the expired tickets, so the map needs no timer. The test matches the
    // one in takeTicket(): a ticket issued at 12:00 no longer counts at 12:10 sharp.
    for (auto it = m_tickets.begin(); it != m_tickets.end();)
        it = it->second.expires <= now ? m_tickets.erase(it) : std::next(it);
    // With 100000 unexpired tickets the first in the map's order goes, whatever its age, and the
    // insert below brings the count back to 100000. The holder of the erased ticket can no longer
    // join with it.
    if (m_tickets.size() >= kMaxTickets)
        m_tickets.erase(m_tickets.begin());
    m_tickets[ticket] = Ticket{roomId, uid, role, now + kTicketLife};
    return ticket;
}

// The ticket stays in the map, so the same user can join the same room with it again until it
// expires. It counts only for the room and uid it was issued for, and role is left untouched when
// the result is false.
bool RoomHost::takeTicket(const std::string &ticket, uint32_t room, uint32_t uid, int32_t &role)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_tickets.find(ticket);
    if (it == m_tickets.end() || it->second.room != room || it->second.uid != uid ||
        it->second.expires <= Clock::now())
        return false;
    role = it->second.role;
    return true;
}

void RoomHost::allowPeeker(uint32_t uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peekers.insert(uid);
}

// Rooms that already have a journal keep writing to their old file; the new folder counts for
// journals made later. With an empty folder no journal is made.
void RoomHost::setRecordingFolder(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recordingFolder = folder;
}

// Finds or makes the room's journal and connects it to the room, or returns null when no folder is
// set. Every join that passes its ticket check comes through here, so a known room has to get its
// existing journal back rather than a second one.
std::shared_ptr<Journal> RoomHost::journalFor(uint32_t roomId)
{
    const std::shared_ptr<Room> room = RoomService::instance().room(roomId);
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        folder = m_recordingFolder;
        auto it = m_journals.find(roomId);
        if (folder.empty())
            return nullptr;
        // A room made anew (after the rooms were forgotten) starts its recording anew.
        if (it != m_journals.end() && it->second.first.lock() == room)
            return it->second.second;
    }
    auto journal = std::make_shared<Journal>(folder + "/room-" + std::to_string(roomId) + ".rec",
                                             room->recordingStart());
    // The lambda shares ownership, so the journal lives as long as the room keeps this sink, even
    // once its entry in m_journals is gone. m_mutex is not held here or in other calls into a
    // room.
    room->setRecordSink([journal](const std::string &line) { journal->add(line); });
    std::lock_guard<std::mutex> lock(m_mutex);
    m_journals[roomId] = {room, journal};
    return journal;
}

void RoomHost::flushJournals()
{
    // The list is copied under the lock and the files are written outside it, so a slow disk does
    // not hold up threads that want a ticket or the port.
    std::vector<std::shared_ptr<Journal>> journals;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto &entry : m_journals)
            journals.push_back(entry.second.second);
    }
    for (const auto &journal : journals)
        journal->flush();
}

// Reads the folder's recordings back into their rooms and returns how many were restored. An empty
// folder name or one that cannot be opened gives 0, and a file that readRecording() turns down is
// skipped.
int RoomHost::restoreRooms()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        folder = m_recordingFolder;
        m_journals.clear();
    }
    DIR *dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir)
        return 0;
    // The names are gathered first, so the folder is no longer being read when the flush below
    // creates and renames files in it.
    std::vector<uint32_t> ids;
    while (const dirent *entry = ::readdir(dir)) {
        unsigned long id = 0;
        char tail = 0;
        // Two conversions mean that the number and the letter after ".re" were both read. The
        // rebuilt name then rejects what sscanf lets through: "room-007.rec" reads as 7 but
        // rebuilds as "room-7.rec", and "room-7.rec.part" has more behind the match.
        if (std::sscanf(entry->d_name, "room-%lu.re%c", &id, &tail) == 2 && tail == 'c' && id > 0 &&
            id <= 0xFFFFFFFFul &&
            std::string(entry->d_name) == "room-" + std::to_string(id) + ".rec")
            ids.push_back(uint32_t(id));
    }
    ::closedir(dir);
    int restored = 0;
    for (const uint32_t id : ids) {
        int64_t start = 0;
        std::vector<RecordedLine> lines;
        if (!readRecording(folder + "/room-" + std::to_string(id) + ".rec", start, lines, true))
            continue;
        RoomService::instance().room(id)->restore(start, lines);
        // Comes after restore(), which is given the start time read from the file, because
        // journalFor() asks the room for its recording start to write the header.
        journalFor(id);
        ++restored;
    }
    flushJournals();
    return restored;
}

// A turn polls, reads from the members, accepts, pumps and flushes every member, ticks when due,
// and erases the dropped ones last. Slot 0 of the poll list is the wakeup and slot 1 the listener,
// so the member at index 3 is at slot 5.
void RoomHost::run()
{
    m_loopThread = std::this_thread::get_id();
    Clock::time_point nextTick = Clock::now() + Wire::kPingPeriod;
    std::vector<pollfd> polled;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                break;
        }
        polled.clear();
        polled.push_back({m_wakeup.fd(), POLLIN, 0});
        const bool room = m_members.size() < kMaxConnections;
        // When the host is full the listener keeps its slot but asks for no events. Waiting
        // connections then stay in the system's backlog instead of ending every poll at once.
        polled.push_back({m_listener, short(room ? POLLIN : 0), 0});
        const size_t polledMembers = m_members.size();
        for (const auto &member : m_members) {
            short events = POLLIN;
            if (member->wantsToWrite())
                events |= POLLOUT;
            polled.push_back({member->connection.fd(), events, 0});
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        // A tick that is overdue gives a negative wait, which poll would take as no time limit at
        // all, so it is raised to 0.
        const int timeout = int(std::max<int64_t>(0, wait.count()));
        // An interrupted poll reports no events, and the turn simply goes on without reads. Any
        // other failure ends the loop by way of the cleanup below.
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR)
            break;
        // Cleared before the members are pumped: a wake that comes after this stays pending and
        // ends the next poll, so what it announced is not left lying.
        if (polled[0].revents)
            m_wakeup.clear();
        for (size_t i = 0; i < polledMembers; ++i) {
            const std::shared_ptr<HostedMember> member = m_members[i];
            // A hangup or an error leads to a read as well, which is how the loop finds out that
            // the connection has ended.
            if (member->dropped || !(polled[i + 2].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const WireConnection::Read read =
                member->connection.read(kReadBudget, [&](uint8_t type, Wire::Reader &reader) {
                    return handle(*member, type, reader);
                });
            if (read != WireConnection::Read::Open)
                drop(member);
        }
        if (polled[1].revents & POLLIN)
            accept();
        const Clock::time_point now = Clock::now();
        // Goes over all members, not only those that were read from, since one member's frame may
        // have queued events for the others. pump() comes before flush() so that a fresh snapshot
        // step can go out in the same turn. A closing member is dropped once its answer is written
        // or its grace is over.
        for (const auto &member : m_members) {
            if (member->dropped)
                continue;
            member->pump();
            const bool flushed = member->connection.flush();
            const bool closingDone = member->state == HostedMember::State::Closing &&
                                     (member->connection.waitingBytes() == 0 ||
                                      now - member->closingSince > kClosingGrace);
            if (!flushed || member->overflowed() || closingDone)
                drop(member);
        }
        if (now >= nextTick) {
            tick(now);
            nextTick = now + Wire::kPingPeriod;
        }
        m_members.erase(std::remove_if(m_members.begin(), m_members.end(),
                                       [](const auto &member) { return member->dropped; }),
                        m_members.end());
    }
    // Reached after a stop and after a failed poll. The members leave their rooms before the last
    // flush, so lines that rooms record about it still get to the files.
    for (const auto &member : m_members)
        drop(member);
    m_members.clear();
    ::close(m_listener);
    m_listener = -1;
    flushJournals();
}

// Takes connections until none is waiting or the host is full, in which case the others stay in
// the backlog.
void RoomHost::accept()
{
    while (m_members.size() < kMaxConnections) {
        const int fd = acceptTcp(m_listener);
        if (fd < 0)
            return;
        m_members.push_back(std::make_shared<HostedMember>(*this, fd));
    }
}

void RoomHost::tick(Clock::time_point now)
{
    std::string ping;
    Wire::Writer writer(ping);
    writer.begin(Wire::Frame::Ping);
    writer.end();
    for (const auto &member : m_members) {
        if (member->dropped)
            continue;
        // Applies in every state, so a connection that never sends its hello is dropped by this
        // rule too.
        if (now - member->connection.heard > Wire::kSilence) {
            drop(member);
            continue;
        }
        // The host's hello answers the connection's own and comes before anything else: a
        // connection that has not greeted yet is not pinged (its peer would take the ping for
        // a host that does not speak the room's wire).
        if (member->state != HostedMember::State::Greeting)
            member->sendOwn(ping);
        // Peekers are sent the whole answer again on each tick, which is how they learn that a
        // watched user has moved.
        if (member->state == HostedMember::State::Peeker)
            answerPeek(*member);
    }
    flushJournals();
}

// A member that leaves however it goes: its room hears of it at once.
void RoomHost::drop(const std::shared_ptr<HostedMember> &member)
{
    // A second call does nothing, so a member leaves its room only once however many reasons there
    // are to drop it.
    if (member->dropped)
        return;
    member->dropped = true;
    // Closed before the leave, so that events the leave sets off are not queued for this member
    // any more.
    member->close();
    if (member->room)
        member->room->leave(member->uid, member.get());
    // The room was handed a shared_ptr to this member, so releasing the room here keeps the two
    // from holding each other alive.
    member->room.reset();
}

// Which frames count depends on the state, and false means that the peer broke the protocol: a
// Join before the Hello, for instance, or a second Join by a member. A ping is taken in any state,
// even before the hello. While closing, frames are swallowed so that the refusal can still be
// written.
bool RoomHost::handle(HostedMember &member, uint8_t type, Wire::Reader &reader)
{
    using Frame = Wire::Frame;
    if (member.state == HostedMember::State::Closing)
        return true;
    if (Frame(type) == Frame::Ping)
        return reader.complete();
    switch (member.state) {
    case HostedMember::State::Greeting: {
        if (Frame(type) != Frame::Hello || !Wire::readHello(reader))
            return false;
        std::string hello;
        Wire::writeHello(hello);
        member.sendOwn(hello);
        member.state = HostedMember::State::Ready;
        return true;
    }
    case HostedMember::State::Ready:
        if (Frame(type) == Frame::Join)
            return join(member, reader);
        if (Frame(type) == Frame::Peek)
            return peek(member, reader);
        return false;
    case HostedMember::State::Peeker:
        return Frame(type) == Frame::Peek && peek(member, reader);
    case HostedMember::State::Member:
        return memberOperation(member, type, reader);
    case HostedMember::State::Closing:
        break;
    }
    return true;
}

// A malformed frame or a zero id gives false. A well-formed join that is turned down gives true,
// and the peer gets a connect event with the code before the connection closes.
// ERR_CONNECT_INVALID stands when the ticket does not match; otherwise the code is the room's own.
bool RoomHost::join(HostedMember &member, Wire::Reader &reader)
{
    const uint32_t roomId = reader.u32();
    const uint32_t uid = reader.u32();
    const std::string ticket = reader.string(Wire::kMaxTicketBytes);
    const std::string name = reader.string(Wire::kMaxNameBytes);
    if (!reader.complete() || roomId == 0 || uid == 0)
        return false;
    int32_t role = 0;
    uint32_t result = ERR_CONNECT_INVALID;
    std::shared_ptr<Room> room;
    if (takeTicket(ticket, roomId, uid, role)) {
        // Comes before the join, so that what the room records about it already has a sink to go
        // to.
        journalFor(roomId);
        RoomService &service = RoomService::instance();
        room = service.room(roomId);
        const UserInfo user = service.profile(roomId, uid, name, role);
        member.prepare(user, room->maxStageCount());
        member.room = room;
        member.uid = uid;
        // shared_from_this() works because accept() creates every member through make_shared.
        result = room->join(user, member.shared_from_this());
    }
    if (result == 0) {
        member.state = HostedMember::State::Member;
        return true;
    }
    // Otherwise drop() would later call leave() for a member that the room never took in.
    member.room.reset();
    std::string refusal;
    Wire::EventWriter(refusal).on_connect_notify(result, 0, 0, 0, 0);
    member.sendOwn(refusal);
    member.state = HostedMember::State::Closing;
    member.closingSince = Clock::now();
    return true;
}

bool RoomHost::peek(HostedMember &member, Wire::Reader &reader)
{
    const uint32_t peeker = reader.u32();
    const uint16_t count = reader.u16();
    if (count > Wire::kMaxPeekUsers)
        return false;
    std::vector<uint32_t> uids;
    // A frame that announces more uids than it carries ends the loop as soon as the reader fails,
    // and the check below refuses it.
    for (uint16_t i = 0; i < count && reader.ok(); ++i)
        uids.push_back(reader.u32());
    if (!reader.complete())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_peekers.count(peeker))
            return false;
    }
    // Replaces the former list, so a peeker changes what it watches by sending another peek.
    member.watched = std::move(uids);
    member.state = HostedMember::State::Peeker;
    answerPeek(member);
    return true;
}

// Writes the number of uids and then a pair of uid and room for each. The cast loses nothing,
// because peek() fills the list from a 16-bit count.
void RoomHost::answerPeek(HostedMember &member)
{
    std::string frames;
    Wire::Writer writer(frames);
    writer.begin(Wire::Frame::PeekRooms).u16(uint16_t(member.watched.size()));
    for (const uint32_t uid : member.watched)
        writer.u32(uid).u32(RoomService::instance().roomOf(uid));
    writer.end();
    member.sendOwn(frames);
}

// Each case reads its fields, refuses the frame unless it was complete, and only then calls the
// room, so a cut-off frame changes nothing. The sender is the uid the connection joined with, not
// one read from the frame. The room's result codes are not passed on: an operation that the room
// refuses still gives true and keeps the connection.
bool RoomHost::memberOperation(HostedMember &member, uint8_t type, Wire::Reader &reader)
{
    using Frame = Wire::Frame;
    // join() sets the state to Member only with the room in place, so the pointer is not null
    // here.
    Room &room = *member.room;
    const uint32_t uid = member.uid;
    switch (Frame(type)) {
    case Frame::Message: {
        const uint32_t dst = reader.u32();
        const uint16_t priority = reader.u16();
        const uint8_t chat = reader.u8();
        const std::string data = reader.string(kMaxMessageBytes);
        if (!reader.complete() || chat > 1)
            return false;
        room.sendMessage(uid, dst, priority, data, chat != 0);
        return true;
    }
    case Frame::StateOp: {
        // Travels as unsigned and is turned back here: 0xFFFFFFFF on the wire is operation -1.
        const int32_t operation = int32_t(reader.u32());
        const uint32_t target = reader.u32();
        const uint32_t value = reader.u32();
        if (!reader.complete())
            return false;
        room.stateOp(uid, operation, target, value);
        return true;
    }
    case Frame::KvSet: {
        const uint32_t key = reader.u32();
        const std::string data = reader.string(Wire::kMaxDataBytes);
        if (!reader.complete())
            return false;
        room.kvSet(uid, key, data);
        return true;
    }
    case Frame::KvDelete: {
        const uint32_t key = reader.u32();
        if (!reader.complete())
            return false;
        room.kvDelete(uid, key);
        return true;
    }
    case Frame::Graph: {
        const uint8_t reliable = reader.u8();
        const std::string data = reader.string(Wire::kMaxDataBytes);
        // Empty graph data counts as malformed, whereas an empty message or key value goes on to
        // the room. The reliable flag has to be exactly 0 or 1.
        if (!reader.complete() || reliable > 1 || data.empty())
            return false;
        room.graph(uid, reliable != 0, data);
        return true;
    }
    case Frame::AtomicId: {
        const uint8_t idType = reader.u8();
        const uint32_t count = reader.u32();
        if (!reader.complete())
            return false;
        room.atomicId(uid, idType, count);
        return true;
    }
    case Frame::Publish: {
        Wire::Picture picture;
        if (!Wire::readPicture(reader, picture) || !reader.complete())
            return false;
        room.publish(uid, picture.stream, picture.on, picture.width, picture.height);
        return true;
    }
    default:
        // Join and Peek end up here too, so a member needs a new connection to enter another room.
        return false;
    }
}

} // namespace Internal

namespace Host {

bool start(const std::string &address, uint16_t port, std::string *error)
{
    // Takes the reason for a failure when the caller passed no string for it.
    std::string ignored;
    return Internal::RoomHost::instance().start(address, port, error ? *error : ignored);
}

void stop()
{
    Internal::RoomHost::instance().stop();
}

uint16_t port()
{
    return Internal::RoomHost::instance().port();
}

std::string issueTicket(uint32_t room_id, uint32_t uid, int32_t role)
{
    return Internal::RoomHost::instance().issueTicket(room_id, uid, role);
}

void allowPeeker(uint32_t uid)
{
    Internal::RoomHost::instance().allowPeeker(uid);
}

void setRecordingFolder(const std::string &folder)
{
    Internal::RoomHost::instance().setRecordingFolder(folder);
}

int restoreRooms()
{
    return Internal::RoomHost::instance().restoreRooms();
}

} // namespace Host
} // namespace Zontra
