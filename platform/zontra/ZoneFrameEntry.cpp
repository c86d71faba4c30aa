/*
 * Hands out one frame per process and ends it on request. Construction happens under the mutex, so
 * simultaneous callers get the same object; after a destroy, the next create builds a new one.
 */
#include "IZoneFrame.h"
#include "ZoneFrame.h"
#include "ZoneFrameRegistry.h"

#include <thread>

namespace Zontra {

namespace Internal {

std::mutex &frameMutex()
{
    static std::mutex mutex;
    return mutex;
}

ZoneFrame *&currentFrame()
{
    static ZoneFrame *frame = nullptr;
    return frame;
}

} // namespace Internal

IZoneFrame *create_zone_frame()
{
    std::lock_guard<std::mutex> lock(Internal::frameMutex());
    Internal::ZoneFrame *&frame = Internal::currentFrame();
    if (!frame)
        frame = new Internal::ZoneFrame;
    return frame;
}

void destroy_zone_frame()
{
    Internal::ZoneFrame *frame = nullptr;
    {
        // Only the swap is locked: deleting under the lock could deadlock with a dispatcher task
        // that wants the same mutex.
        std::lock_guard<std::mutex> lock(Internal::frameMutex());
        std::swap(frame, Internal::currentFrame());
    }
    if (!frame)
        return;
    // A callback cannot wait for its own thread: let another thread end the frame.
    if (frame->isDispatcherThread()) {
        std::thread([frame] { delete frame; }).detach();
        return;
    }
    delete frame;
}

} // namespace Zontra
