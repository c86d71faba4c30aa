/*
 * Runs one thread that turns a table of wanted streams into synthetic pictures and hands them to
 * the registered filters. The setters change the table under m_mutex and wake the thread; run()
 * copies the table, lets go of that lock, and then draws and delivers under m_filterMutex. The two
 * locks are not held together, so a filter may switch streams from its callback. While no stream
 * is on, the thread sleeps instead of ticking.
 */
#include "VideoPump.h"

#include "IVideoFilter.h"
#include "SyntheticFrame.h"

#include <algorithm>
#include <chrono>

namespace Zontra {
namespace Internal {

namespace {

constexpr auto kFramePeriod = std::chrono::milliseconds(66);
constexpr uint32_t kMaxSide = 1920;

// Filters are registered at most once each.
template<class Filter> void addOnce(std::vector<Filter *> &filters, Filter *filter)
{
    // A null filter is dropped here, so delivery needs no check before it calls an entry.
    if (filter && std::find(filters.begin(), filters.end(), filter) == filters.end())
        filters.push_back(filter);
}

template<class Filter> void removeAll(std::vector<Filter *> &filters, Filter *filter)
{
    filters.erase(std::remove(filters.begin(), filters.end(), filter), filters.end());
}

} // namespace

// m_thread is declared last, so the locks and tables exist before run() touches them.
VideoPump::VideoPump() : m_thread([this] { run(); }) {}

VideoPump::~VideoPump()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so that the thread cannot miss it between testing its condition and
        // going to sleep.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void VideoPump::addFilter(ILocalVideoFilter *filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_filterMutex);
    addOnce(m_localFilters, filter);
}

void VideoPump::removeFilter(ILocalVideoFilter *filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_filterMutex);
    removeAll(m_localFilters, filter);
}

void VideoPump::addFilter(IRemoteVideoFilter *filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_filterMutex);
    addOnce(m_remoteFilters, filter);
}

void VideoPump::removeFilter(IRemoteVideoFilter *filter)
{
    std::lock_guard<std::recursive_mutex> lock(m_filterMutex);
    removeAll(m_remoteFilters, filter);
}

namespace {

// I420 wants even sides; keep the synthetic pictures within reason.
uint32_t side(uint32_t value)
{
    // 1921 becomes 1920 and 321 becomes 320. The callers have ruled out values below 2, so the
    // result is not 0.
    return std::min(value, kMaxSide) & ~1u;
}

} // namespace

void VideoPump::setLocalStream(uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    if (stream > 1)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        LocalStream &local = m_local[stream];
        local.on = on;
        // A smaller size keeps the one set before, so a stream can be switched off with 0x0 and
        // keep its size.
        if (width >= 2 && height >= 2) {
            local.width = side(width);
            local.height = side(height);
        }
    }
    m_wake.notify_one();
}

void VideoPump::setRemoteStream(
    uint32_t uid, uint8_t stream, bool on, uint32_t width, uint32_t height)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (on && width >= 2 && height >= 2)
            m_remote[{uid, stream}] = Size(side(width), side(height));
        else
            m_remote.erase({uid, stream});
    }
    m_wake.notify_one();
}

void VideoPump::stopAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // No wake is needed: the thread finds active() false at its next wait.
    m_local[0].on = false;
    m_local[1].on = false;
    m_remote.clear();
}

// The caller holds m_mutex.
bool VideoPump::active() const
{
    return m_local[0].on || m_local[1].on || !m_remote.empty();
}

void VideoPump::run()
{
    std::vector<uint8_t> buffer;
    unsigned tick = 0;
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        LocalStream local[2];
        std::map<std::pair<uint32_t, uint8_t>, Size> remote;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || active(); });
            if (m_stopping)
                return;
            // Waits for the frame's due time; a changed stream wakes the thread but does not bring
            // the frame forward.
            if (m_wake.wait_until(lock, next, [this] { return m_stopping; }))
                return;
            local[0] = m_local[0];
            local[1] = m_local[1];
            remote = m_remote;
        }
        // A late tick is not made up for with a burst. Due at 1000 ms and woken at 1010, the next
        // is due at 1066; woken at 1200, it is due at 1200 and the schedule goes on from there.
        next = std::max(next + kFramePeriod, std::chrono::steady_clock::now());
        ++tick;

        std::lock_guard<std::recursive_mutex> lock(m_filterMutex);
        VideoFrame frame;
        for (uint8_t stream = 0; stream < 2; ++stream) {
            if (!local[stream].on || m_localFilters.empty())
                continue;
            fillSyntheticFrame(buffer, frame, local[stream].width, local[stream].height, stream,
                               tick);
            // A callback may add or remove filters, which would upset a loop over the member
            // itself. The copy is walked instead, and the search leaves out those removed
            // meanwhile.
            const auto filters = m_localFilters;
            for (ILocalVideoFilter *filter : filters) {
                if (std::find(m_localFilters.begin(), m_localFilters.end(), filter) !=
                    m_localFilters.end())
                    filter->on_local_video(stream, frame);
            }
        }
        for (const auto &source : remote) {
            if (m_remoteFilters.empty())
                break;
            const uint32_t uid = source.first.first;
            const uint8_t stream = source.first.second;
            fillSyntheticFrame(buffer, frame, source.second.first, source.second.second, uid, tick);
            const auto filters = m_remoteFilters;
            for (IRemoteVideoFilter *filter : filters) {
                if (std::find(m_remoteFilters.begin(), m_remoteFilters.end(), filter) !=
                    m_remoteFilters.end())
                    filter->on_remote_video(uid, stream, frame);
            }
        }
    }
}

} // namespace Internal
} // namespace Zontra
