#pragma once

#include "ZontraTypes.h"

namespace Zontra {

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
