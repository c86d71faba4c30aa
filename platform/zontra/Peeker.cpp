#include "IPeeker.h"

#include "Faults.h"

#include "Room.h"
#include "SyntheticFrame.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Zontra {
namespace Internal {

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(66);
constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 240;

// Streams synthetic pictures of the watched users from its own thread.
class Peeker : public IPeeker
{
public:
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
        std::lock_guard<std::recursive_mutex> waitForCallbacks(m_callbackMutex);
    }

    int start(uint32_t /*peeker_id*/,
              const char *host,
              uint16_t /*port*/,
              uint16_t count,
              const uint32_t *uids,
              IPeekerFilter *filter) override
    {
        if (!host || (count && !uids))
            return ERR_INVALID_PARAM;
        uint32_t fault = 0;
        if (takeFault(Test::PeekerStart, fault))
            return int(fault);
        std::lock_guard<std::mutex> control(m_controlMutex);
        stopLocked();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_users.assign(uids, uids + count);
        m_stopped.clear();
        m_filter = filter;
        m_stopping = false;
        m_connected = false;
        m_thread = std::thread([this] { run(); });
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
        return m_thread.joinable() && !m_stopping;
    }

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
        m_clean = m_clean || flush;
        return 0;
    }

private:
    // Called with the control lock held, which keeps starts and stops in turn.
    void stopLocked()
    {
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

    void run()
    {
        std::vector<uint8_t> buffer;
        VideoFrame frame;
        unsigned tick = 0;
        for (;;) {
            std::vector<uint32_t> users, stopped;
            bool clean = false, connect = false;
            IPeekerFilter *filter = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_wake.wait_for(lock, tick ? kFramePeriod : std::chrono::milliseconds(0),
                                    [this] { return m_stopping; }))
                    return;
                users = m_users;
                stopped.swap(m_stopped);
                clean = m_clean;
                m_clean = false;
                connect = !m_connected;
                m_connected = true;
                filter = m_filter;
            }
            ++tick;
            RoomService &service = RoomService::instance();
            {
                std::lock_guard<std::recursive_mutex> calling(m_callbackMutex);
                if (IPeekEvent *sink = currentSink()) {
                    if (connect)
                        sink->on_connect_notify(0);
                    if (clean)
                        sink->on_clean_pic_notify();
                    for (uint32_t uid : stopped)
                        sink->on_stop_notify(uid, service.roomOf(uid));
                }
            }
            if (!filter)
                continue;
            for (uint32_t uid : users) {
                fillSyntheticFrame(buffer, frame, kWidth, kHeight, uid, tick);
                filter->write(uid, service.roomOf(uid), frame);
            }
        }
    }

    IPeekEvent *currentSink() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sink;
    }

    std::mutex m_controlMutex;
    std::recursive_mutex m_callbackMutex; // held while a sink callback runs
    mutable std::mutex m_mutex;           // the state below, the thread handle included
    std::condition_variable m_wake;
    IPeekEvent *m_sink = nullptr;
    IPeekerFilter *m_filter = nullptr;
    std::vector<uint32_t> m_users;
    std::vector<uint32_t> m_stopped;
    bool m_clean = false;
    bool m_connected = false;
    bool m_stopping = false;
    std::thread m_thread;
};

std::mutex g_peekerMutex;
Peeker *g_peeker = nullptr;

} // namespace
} // namespace Internal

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
    Internal::Peeker *peeker = nullptr;
    {
        std::lock_guard<std::mutex> lock(Internal::g_peekerMutex);
        std::swap(peeker, Internal::g_peeker);
    }
    delete peeker; // joins the peeker's thread
}

} // namespace Zontra
