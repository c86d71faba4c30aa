#pragma once

#include "ZontraTypes.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Zontra {

class ILocalVideoFilter;
class IRemoteVideoFilter;

namespace Internal {

// Generates I420 pictures at about 15 per second on its own thread for every local
// stream that is on and every stream other members of the room publish, and hands them
// to the registered filters.
class VideoPump
{
public:
    VideoPump();
    ~VideoPump();
    VideoPump(const VideoPump &) = delete;
    VideoPump &operator=(const VideoPump &) = delete;

    void addFilter(ILocalVideoFilter *filter);
    void removeFilter(ILocalVideoFilter *filter);
    void addFilter(IRemoteVideoFilter *filter);
    void removeFilter(IRemoteVideoFilter *filter);

    void setLocalStream(uint8_t stream, bool on, uint32_t width, uint32_t height);
    void setRemoteStream(uint32_t uid, uint8_t stream, bool on, uint32_t width, uint32_t height);
    void stopAll();

private:
    struct LocalStream
    {
        bool on = false;
        uint32_t width = 320;
        uint32_t height = 240;
    };
    using Size = std::pair<uint32_t, uint32_t>;

    void run();
    bool active() const;

    // Held while filters are called, so a removed filter is never called again; it is
    // recursive so that a filter may remove itself from its callback.
    std::recursive_mutex m_filterMutex;
    std::vector<ILocalVideoFilter *> m_localFilters;
    std::vector<IRemoteVideoFilter *> m_remoteFilters;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    LocalStream m_local[2];
    std::map<std::pair<uint32_t, uint8_t>, Size> m_remote;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Internal
} // namespace Zontra
