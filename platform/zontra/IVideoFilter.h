#pragma once

#include "ZontraTypes.h"

namespace Zontra {

// A VideoFrame's planes live only during the call that hands it over: a receiver that
// uses the picture on another thread copies the planes first, never the frame itself.
// Removing a filter waits for a call in progress, so a callback must not wait for a lock
// that the thread removing the filter holds.

// Receives the local pictures (stream 0 camera, 1 screen) on a video thread of the library.
class ILocalVideoFilter
{
public:
    virtual ~ILocalVideoFilter() = default;
    virtual void on_local_video(uint8_t stream, const VideoFrame &frame) = 0;
};

// Receives the pictures of other participants on a video thread of the library.
class IRemoteVideoFilter
{
public:
    virtual ~IRemoteVideoFilter() = default;
    virtual void on_remote_video(uint32_t uid, uint8_t stream, const VideoFrame &frame) = 0;
};

} // namespace Zontra
