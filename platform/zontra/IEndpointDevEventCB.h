#pragma once

#include "ZontraTypes.h"

namespace Zontra {

// Audio device events, on the zone frame's own thread. Names are UTF-8.
class IEndpointDevEventCB
{
public:
    virtual ~IEndpointDevEventCB() = default;

    virtual void on_dev_state_changed(const char *name, EndpointDevState state) = 0;
    virtual void on_dev_added(const char *name) = 0;
    virtual void on_dev_removed(const char *name) = 0;
    virtual void
    on_default_device_changed(const char *name, EndpointDevFlow flow, EndpointDevRole role) = 0;
    virtual void on_open_mic_failed() = 0;
    virtual void on_open_speaker_failed() = 0;
    virtual void on_recording_error() = 0;
    virtual void on_playing_error() = 0;
};

} // namespace Zontra
