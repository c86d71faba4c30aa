/*
 * Runs one background thread that hands generated pictures of the watched users to a filter, at
 * most about 66 ms apart, and reports connect, disconnect, clean and stop events to a sink.
 * Callers change the watched list and the flags under a mutex; the thread takes them over once per
 * round and works on its own copy, so callbacks run without that mutex. The room given with each
 * user comes from a room host over TCP if one could be reached at the start, else from the rooms
 * of this process. One shared instance is made on demand and deleted by the destroy function.
 */
#include "IPeeker.h"

#include "Faults.h"

#include "Room.h"
#include "SyntheticFrame.h"
#include "WireConnection.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <poll.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Zontra {
namespace Internal {

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(66);
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;

// Where a room host says the watched users are. A peeker started with the address of a room
// host asks it; when nothing answers there it looks at the rooms of its own process.
class PeekLink
{
public:
    bool open(const std::string &host, uint16_t port, uint32_t peeker)
    {
        const int fd = connectTcp(host, port, 1000);
        // A failed connect leaves m_connection null, so the caller sees a closed link and falls
        // back to the rooms of its own process.
        if (fd < 0)
            return false;
        m_connection = std::make_unique<WireConnection>(fd);
        m_peeker = peeker;
        std::string hello;
        Wire::writeHello(hello);
        m_connection->send(hello, SIZE_MAX);
        return m_connection->flush();
    }

    bool isOpen() const { return m_connection != nullptr; }

    // Hands the request to the connection; the flush in the next exchange() pushes out what is
    // still pending. After close() it does nothing.
    void watch(const std::vector<uint32_t> &uids)
    {
        if (!m_connection)
            return;
        // Users past the bound are left out of the request. take() puts the same bound on an
        // answer.
        const size_t count = std::min<size_t>(uids.size(), Wire::kMaxPeekUsers);
        std::string frame;
        Wire::Writer writer(frame);
        writer.begin(Wire::Frame::Peek).u32(m_peeker).u16(uint16_t(count));
        for (size_t i = 0; i < count; ++i)
            writer.u32(uids[i]);
        writer.end();
        m_connection->send(frame, SIZE_MAX);
    }

    // Waits up to `timeout` for the host's answers and takes them; false once the connection
    // has ended (or the host said what is not an answer).
    bool exchange(std::chrono::milliseconds timeout)
    {
        const auto now = std::chrono::steady_clock::now();
        // m_nextPing starts at the clock's epoch, so the first exchange sends a ping at once and
        // later ones keep the period.
        if (now >= m_nextPing) {
            std::string ping;
            Wire::Writer writer(ping);
            writer.begin(Wire::Frame::Ping);
            writer.end();
            m_connection->send(ping, SIZE_MAX);
            m_nextPing = now + Wire::kPingPeriod;
        }
        if (!m_connection->flush())
            return close();
        pollfd polled{m_connection->fd(), POLLIN, 0};
        // A timeout or a failed poll still counts as connected; the next round tries again.
        if (::poll(&polled, 1, int(timeout.count())) <= 0)
            return true;
        const auto read = m_connection->read(
            64 * 1024, [this](uint8_t type, Wire::Reader &reader) { return take(type, reader); });
        // close() runs only when the read did not leave the connection open, and its false then
        // becomes the result.
        return read == WireConnection::Read::Open || close();
    }

    // Gives 0 for a user the last answer did not name, and for everyone once the link has closed.
    uint32_t roomOf(uint32_t uid) const
    {
        auto it = m_rooms.find(uid);
        return it == m_rooms.end() ? 0 : it->second;
    }

private:
    bool take(uint8_t type, Wire::Reader &reader)
    {
        switch (Wire::Frame(type)) {
        case Wire::Frame::Hello:
            return Wire::readHello(reader);
        case Wire::Frame::Ping:
            return reader.complete();
        case Wire::Frame::PeekRooms: {
            // The answer is built aside and swapped in only after the whole frame has proved well
            // formed, so a bad one leaves the old rooms in place. A good one replaces them all:
            // after {5: 100, 6: 100}, an answer {5: 200} puts user 5 in room 200 and user 6 in
            // none.
            std::map<uint32_t, uint32_t> rooms;
            const uint16_t count = reader.u16();
            for (uint16_t i = 0; i < count && reader.ok(); ++i) {
                const uint32_t uid = reader.u32();
                rooms[uid] = reader.u32();
            }
            if (!reader.complete() || count > Wire::kMaxPeekUsers)
                return false;
            m_rooms.swap(rooms);
            return true;
        }
        default:
            return false;
        }
    }

    // Returns false so that exchange() can pass it straight on. The rooms are cleared because
    // nobody updates them any more.
    bool close()
    {
        m_connection.reset();
        m_rooms.clear();
        return false;
    }

    std::unique_ptr<WireConnection> m_connection;
    uint32_t m_peeker = 0;
    std::map<uint32_t, uint32_t> m_rooms;
    std::chrono::steady_clock::time_point m_nextPing;
};

// Streams synthetic pictures of the watched users from its own thread.
class Peeker : public IPeeker
{
public:
    // The thread uses this object, and destroying a std::thread that is still joinable ends the
    // program.
    ~Peeker() override { stop(); }

    int init() override { return 0; }
    void uninit() override { stop(); }

    void register_event(IPeekEvent *sink) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sink = sink;
    }

    // Returns once no callback runs, so the sink may go away then; a callback that
    // unregisters itself does not wait for itself.
    void unregister_event() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sink = nullptr;
        }
        // run() holds this mutex from reading the sink to its last callback, so once it is free
        // the round that may have seen the old sink is over.
        std::lock_guard<std::recursive_mutex> waitForCallbacks(m_callbackMutex);
    }

    int start(uint32_t peeker_id,
              const char *host,
              uint16_t port,
              uint16_t count,
              const uint32_t *uids,
              IPeekerFilter *filter) override
    {
        // A null list is accepted only together with a count of 0. Both early returns come before
        // stopLocked(), so a refused start leaves a running peeker as it was.
        if (!host || (count && !uids))
            return ERR_INVALID_PARAM;
        uint32_t fault = 0;
        if (takeFault(Test::PeekerStart, fault))
            return int(fault);
        std::lock_guard<std::mutex> control(m_controlMutex);
        // The old thread has to be given up first: the state below is shared with it, and
        // assigning to a joinable std::thread ends the program.
        stopLocked();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_users.assign(uids, uids + count);
        m_stopped.clear();
        m_filter = filter;
        m_stopping = false;
        m_connected = false;
        m_watchedChanged = true;
        // The address is copied because the caller's pointer need not outlive this call. The new
        // thread's first look at the state waits for m_mutex, so it finds everything set.
        m_thread = std::thread([this, address = std::string(host), port, peeker_id] {
            run(address, port, peeker_id);
        });
        return 0;
    }

    void stop() override
    {
        std::lock_guard<std::mutex> control(m_controlMutex);
        stopLocked();
    }

    bool is_running() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Turns false as soon as a stop begins, even if the thread is still finishing its round.
        return m_thread.joinable() && !m_stopping;
    }

    // Only notes the change; the thread picks it up in its next round. With {1, 2, 3} watched, an
    // update to {2, 4} queues stop notices for 1 and 3 and asks the host about 2 and 4.
    int update(bool flush, uint16_t count, const uint32_t *uids) override
    {
        if (count && !uids)
            return ERR_INVALID_PARAM;
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::vector<uint32_t> wanted(uids, uids + count);
        for (uint32_t uid : m_users) {
            if (std::find(wanted.begin(), wanted.end(), uid) == wanted.end())
                m_stopped.push_back(uid);
        }
        m_users = wanted;
        m_watchedChanged = true;
        // A requested clean stays set until the thread takes it, so a later update without `flush`
        // does not cancel it.
        m_clean = m_clean || flush;
        return 0;
    }

private:
    // Called with the control lock held, which keeps starts and stops in turn.
    void stopLocked()
    {
        // The handle is moved out under m_mutex but joined without it: the thread takes that mutex
        // every round, and joining with it held could wait forever.
        std::thread worker;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            std::swap(worker, m_thread);
        }
        m_wake.notify_one();
        if (!worker.joinable())
            return;
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach(); // stopped from one of its own callbacks
        else
            worker.join();
    }

    void run(const std::string &host, uint16_t port, uint32_t peeker)
    {
        std::vector<uint8_t> buffer;
        VideoFrame frame;
        unsigned tick = 0;
        PeekLink link;
        // Decided once per start. If the link is lost later, lookups stay with it and give 0
        // instead of turning to the local rooms.
        const bool served = link.open(host, port, peeker);
        bool lost = false;
        // The room a user is in, as the host says or as this process's rooms hold it.
        const auto roomOf = [&](uint32_t uid) {
            return served ? link.roomOf(uid) : RoomService::instance().roomOf(uid);
        };
        for (;;) {
            std::vector<uint32_t> users, stopped;
            bool clean = false, connect = false, watchedChanged = false;
            IPeekerFilter *filter = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The first round does not wait. With an open link the wait here is zero too,
                // because the poll in exchange() does the pacing; a stop is then noticed after
                // that poll at the latest.
                const auto period = tick ? kFramePeriod : std::chrono::milliseconds(0);
                if (m_wake.wait_for(lock, link.isOpen() ? std::chrono::milliseconds(0) : period,
                                    [this] { return m_stopping; }))
                    return;
                users = m_users;
                // Taken out, not copied, so a stop notice is given once. Notices taken while no
                // sink is registered are dropped.
                stopped.swap(m_stopped);
                clean = m_clean;
                m_clean = false;
                connect = !m_connected;
                m_connected = true;
                watchedChanged = m_watchedChanged;
                m_watchedChanged = false;
                filter = m_filter;
            }
            if (link.isOpen()) {
                if (watchedChanged)
                    link.watch(users);
                // A loss is reported once: the link is closed by then, so later rounds skip this
                // block.
                lost = !link.exchange(tick ? kFramePeriod : std::chrono::milliseconds(0));
            }
            ++tick;
            {
                std::lock_guard<std::recursive_mutex> calling(m_callbackMutex);
                // Read only now, with the callback mutex held, because the sink may have been
                // unregistered during the wait for the host.
                if (IPeekEvent *sink = currentSink()) {
                    if (connect)
                        sink->on_connect_notify(0);
                    if (lost)
                        sink->on_disconnect_notify();
                    if (clean)
                        sink->on_clean_pic_notify();
                    for (uint32_t uid : stopped)
                        sink->on_stop_notify(uid, roomOf(uid));
                }
            }
            lost = false;
            // Without a filter the thread still delivers callbacks. The writes below run outside
            // the callback mutex, so unregister_event() does not wait for them; joining the thread
            // does.
            if (!filter)
                continue;
            for (uint32_t uid : users) {
                // One buffer and one frame serve all users in turn, so a filter that wants to keep
                // a picture has to copy it before write() returns.
                fillSyntheticFrame(buffer, frame, kWidth, kHeight, uid, tick);
                filter->write(uid, roomOf(uid), frame);
            }
        }
    }

    // Holds m_mutex just for the read, so a callback may itself call update() or
    // unregister_event().
    IPeekEvent *currentSink() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sink;
    }

    // Taken before m_mutex by start() and stop(). m_callbackMutex also comes before m_mutex, so
    // neither may be requested while m_mutex is held.
    std::mutex m_controlMutex;
    std::recursive_mutex m_callbackMutex; // held while a sink callback runs
    mutable std::mutex m_mutex;           // the state below, the thread handle included
    std::condition_variable m_wake;
    IPeekEvent *m_sink = nullptr;
    IPeekerFilter *m_filter = nullptr;
    std::vector<uint32_t> m_users;
    std::vector<uint32_t> m_stopped;
    bool m_clean = false;
    // Cleared by start() and set in the first round, which gives one connect notice per start,
    // whether or not a host was reached.
    bool m_connected = false;
    bool m_watchedChanged = false;
    bool m_stopping = false;
    std::thread m_thread;
};

std::mutex g_peekerMutex;
Peeker *g_peeker = nullptr;

} // namespace
} // namespace Internal

// Repeated calls give the same instance, which stays owned here until destroy_peeker(). Null comes
// back only for a scripted failure.
IPeeker *create_peeker()
{
    uint32_t ignored = 0;
    if (Internal::takeFault(Test::CreatePeeker, ignored))
        return nullptr;
    std::lock_guard<std::mutex> lock(Internal::g_peekerMutex);
    if (!Internal::g_peeker)
        Internal::g_peeker = new Internal::Peeker;
    return Internal::g_peeker;
}

void destroy_peeker()
{
    // The pointer is taken out under the lock and deleted outside it, since the delete waits for
    // callbacks and one of them may call create_peeker(). Without an instance this does nothing.
    Internal::Peeker *peeker = nullptr;
    {
        std::lock_guard<std::mutex> lock(Internal::g_peekerMutex);
        std::swap(peeker, Internal::g_peeker);
    }
    delete peeker; // joins the peeker's thread
}

} // namespace Zontra
