/*
 * Plays a loaded recording on its own thread, turning entries into calls on an event sink that go
 * out as tasks through the poster. The thread keeps a position in milliseconds that grows with the
 * clock times the speed, applies the entries up to it and reports progress. Callers steer it
 * through a state and a pending seek kept under a mutex, which the thread reads once per tick. A
 * seek goes back to the first entry and applies everything up to the target, because entries hold
 * changes and not the room's full state. The user table follows the entries applied so far.
 */
#include "ReplayPlayer.h"

#include "Faults.h"
#include "IWBZoneEvent.h"
#include "Recording.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace Zontra {
namespace Internal {

namespace {

// The longest wait between two looks at the state, and so the step in which playback normally
// moves on.
constexpr auto kTick = std::chrono::milliseconds(50);
constexpr int64_t kProgressPeriodMs = 250;

// Shared by all players and read by their threads while it may be set, hence atomic.
std::atomic<double> g_speed{1.0};

} // namespace

// The player's thread starts inside this call, so the poster must be ready to take tasks before it
// returns.
std::unique_ptr<ReplayPlayer>
ReplayPlayer::open(const std::string &path, uint32_t roomId, Poster poster)
{
    int64_t startTs = 0;
    std::vector<Entry> entries;
    if (!readRecording(path, startTs, entries))
        return nullptr;
    return std::unique_ptr<ReplayPlayer>(
        new ReplayPlayer(roomId, std::move(poster), std::move(entries), startTs));
}

ReplayPlayer::ReplayPlayer(uint32_t roomId,
                           Poster poster,
                           std::vector<Entry> entries,
                           int64_t startTs)
    : m_roomId(roomId), m_post(std::move(poster)), m_entries(std::move(entries)), m_startTs(startTs)
{
    // The length is the time of the last entry, which relies on the lines being in order of time,
    // as does the playing loop.
    m_total = m_entries.empty() ? 0 : m_entries.back().ms;
    // Started last, because run() reads the length and the entries without the lock.
    m_thread = std::thread([this] { run(); });
}

// Waits for the thread, including a poster call in progress, so a player must not be destroyed on
// its own thread.
ReplayPlayer::~ReplayPlayer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void ReplayPlayer::setSpeed(double factor)
{
    // Zero, negative and NaN factors are ignored and leave the old speed.
    if (factor > 0)
        g_speed = factor;
}

void ReplayPlayer::seek(uint32_t position_ms)
{
    // A seek past the end of the recording, or a scripted failure, changes nothing.
    uint32_t result = 0;
    // The end itself is a valid target: in a recording of 10000 ms, 10000 is accepted and 10001
    // refused. A scripted result takes the place of this check.
    if (!takeFault(Test::ReplaySeek, result) && int64_t(position_ms) > m_total)
        result = ERR_INVALID_PARAM;
    if (result != 0) {
        const int code = int(result);
        m_post({[code](IWBZoneEvent &sink) { sink.on_rep_seek_notify(code); }});
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second seek that comes before the thread has taken the first replaces it, and one set
        // of notices is given for both.
        m_seekPending = true;
        m_seekTarget = position_ms;
    }
    m_wake.notify_one();
}

void ReplayPlayer::pause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Has no effect while loading or after the end.
    if (m_state == STATE_PLAYING)
        m_state = STATE_PAUSED;
}

void ReplayPlayer::resume()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Does not start a finished replay again; a seek does.
        if (m_state == STATE_PAUSED)
            m_state = STATE_PLAYING;
    }
    m_wake.notify_one();
}

int ReplayPlayer::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

bool ReplayPlayer::user(uint32_t uid, UserInfo &out) const
{
    return m_users.user(uid, out);
}

bool ReplayPlayer::userState(uint32_t uid, uint32_t &state) const
{
    return m_users.userState(uid, state);
}

std::vector<UserInfo> ReplayPlayer::users() const
{
    return m_users.users();
}

// Updates the user table at once, while the sink hears of the change when the poster runs the
// task. The indexes into `n` rely on readRecording() having dropped lines with too few numbers.
void ReplayPlayer::apply(const Entry &entry)
{
    const auto &n = entry.numbers;
    // Copied because the task may run after the player and its entries are gone.
    const std::string data = entry.data;
    RoomTask task;
    if (entry.kind == "join") {
        UserInfo user;
        user.uid = n[0];
        user.role = int32_t(n[1]);
        user.state = n[2];
        user.name = data;
        m_users.set(user);
        task = [user](IWBZoneEvent &sink) { sink.on_add_user(user); };
    } else if (entry.kind == "leave") {
        UserInfo user;
        // Someone the table does not hold gives no event. Otherwise take() hands back the full
        // record, which the callback needs and the line does not carry.
        if (!m_users.take(n[0], &user))
            return;
        task = [user](IWBZoneEvent &sink) { sink.on_del_user(user); };
    } else if (entry.kind == "state") {
        const uint32_t uid = n[0];
        const uint32_t bits = n[1];
        uint32_t old = 0;
        if (!m_users.setState(uid, bits, &old))
            return;
        task = [uid, bits, old](IWBZoneEvent &sink) {
            sink.on_user_state_notify(uid, bits);
            // Reports just the bits that differ. From 0101 to 0110 in binary the lowest bit is
            // reported as cleared and the next one as set, provided both lie between USER_MIC and
            // USER_PEN.
            for (uint32_t bit = USER_MIC; bit <= USER_PEN; bit <<= 1) {
                if ((old ^ bits) & bit)
                    reportBit(sink, bit, uid, bits & bit);
            }
        };
    } else if (entry.kind == "room") {
        const uint32_t roomId = m_roomId;
        const auto mode = static_cast<uint16_t>(n[0]);
        const auto roomState = static_cast<uint16_t>(n[1]);
        task = [roomId, mode, roomState](IWBZoneEvent &sink) {
            sink.on_room_state_notify(roomId, mode, roomState);
        };
    } else if (entry.kind == "kv" || entry.kind == "kvdel") {
        const uint32_t key = n[0];
        // A "kvdel" line carries no data, so the sink gets a length of 0 with it.
        const KVOperation op = entry.kind == "kv" ? KV_SET : KV_DELETE;
        task = [op, key, data](IWBZoneEvent &sink) {
            sink.on_kv_op_notify(op, key, data.data(), int(data.size()));
        };
    } else if (entry.kind == "graph") {
        const uint32_t uid = n[0];
        task = [uid, data](IWBZoneEvent &sink) {
            sink.on_graph_data(uid, data.data(), int(data.size()));
        };
    } else if (entry.kind == "ctrl" || entry.kind == "chat") {
        const bool chat = entry.kind == "chat";
        const uint32_t sender = n[0];
        const uint32_t receiver = n[1];
        const auto pri = static_cast<uint8_t>(n[2]);
        task = [chat, sender, receiver, pri, data](IWBZoneEvent &sink) {
            const auto length = static_cast<uint16_t>(data.size());
            chat ? sink.on_chat_message(sender, receiver, pri, data.data(), length)
                 : sink.on_ctrl_message(sender, receiver, pri, data.data(), length);
        };
    } else {
        return; // the room's own bookkeeping, such as its id counters
    }
    m_post({std::move(task)});
}

void ReplayPlayer::run()
{
    std::vector<RoomTask> loading;
    // The file has been read already in open(), so the five steps 0, 250, 500, 750 and 1000 go out
    // in one batch, with the read notice after them.
    for (int perMille = 0; perMille <= 1000; perMille += 250)
        loading.push_back([perMille](IWBZoneEvent &sink) { sink.on_rep_reading(perMille); });
    const int total = int(m_total);
    const int64_t startTs = m_startTs;
    loading.push_back(
        [total, startTs](IWBZoneEvent &sink) { sink.on_rep_read_notify(total, startTs); });
    m_post(std::move(loading));

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == STATE_LOADING)
            m_state = STATE_PLAYING;
    }

    size_t next = 0;
    int64_t position = 0;
    // One period below zero, so that a report is due at position 0 as well; a seek resets it for
    // the same reason.
    int64_t lastReport = -kProgressPeriodMs;
    auto last = std::chrono::steady_clock::now();
    for (;;) {
        bool seeking = false;
        int64_t target = 0;
        bool playing = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, kTick, [this] { return m_stopping || m_seekPending; });
            if (m_stopping)
                return;
            seeking = m_seekPending;
            target = m_seekTarget;
            m_seekPending = false;
            if (seeking) {
                // The joins are applied again from the start, and users from later in the
                // recording must not linger. The seek also sets a paused or finished replay
                // playing.
                m_users.clear();
                m_state = STATE_PLAYING;
            }
            playing = m_state == STATE_PLAYING;
        }
        const auto now = std::chrono::steady_clock::now();
        const int64_t elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        // Moved on in every tick, paused ones too, so that time spent paused is not added on
        // resuming.
        last = now;

        if (seeking) {
            m_post({[](IWBZoneEvent &sink) { sink.on_rep_seeking(0); },
                    [](IWBZoneEvent &sink) { sink.on_rep_seeking(1000); },
                    [](IWBZoneEvent &sink) { sink.on_rep_seek_notify(0); }});
            // The client clears its view on the seek notice; the state up to the
            // target is played again at once.
            next = 0;
            position = std::min<int64_t>(target, m_total);
            while (next < m_entries.size() && m_entries[next].ms <= position)
                apply(m_entries[next++]);
            lastReport = -kProgressPeriodMs;
        } else if (playing) {
            // At speed 2, a tick of 50 ms moves the position by 100 ms. Fractions of a millisecond
            // are dropped and the end is not passed.
            position = std::min(position + int64_t(double(elapsed) * g_speed), m_total);
        }
        if (!playing && !seeking)
            continue;

        while (next < m_entries.size() && m_entries[next].ms <= position)
            apply(m_entries[next++]);
        // The end is always reported, so that progress reaches the full length.
        if (position - lastReport >= kProgressPeriodMs ||
            (position >= m_total && lastReport != position)) {
            lastReport = position;
            const int current = int(position);
            m_post({[current](IWBZoneEvent &sink) { sink.on_rep_playing(current); }});
        }
        // An empty recording has length 0 and gets here in its first playing tick, right after a
        // report of 0.
        if (next >= m_entries.size() && position >= m_total) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The lock was free since the tick began, so a pause or seek may have come in
                // between; finishing now would overwrite it. After a resume this point is reached
                // again.
                if (m_state != STATE_PLAYING || m_seekPending)
                    continue;
                m_state = STATE_FINISHED;
            }
            m_post({[](IWBZoneEvent &sink) { sink.on_rep_finished_notify(); }});
        }
    }
}

} // namespace Internal
} // namespace Zontra
