#pragma once

#include "ZontraTypes.h"
#include "zontra_export.h"

namespace Zontra {

// Pictures of watched users, on the peeker's thread.
class IPeekerFilter
{
public:
    virtual ~IPeekerFilter() = default;
    virtual int write(uint32_t uid, uint32_t room_id, const VideoFrame &frame) = 0;
};

// Events of the peeker, on the peeker's thread.
class IPeekEvent
{
public:
    virtual ~IPeekEvent() = default;
    virtual void on_connect_notify(uint32_t result) = 0;
    virtual void on_disconnect_notify() = 0;
    virtual void on_clean_pic_notify() = 0;
    virtual void on_stop_notify(uint32_t uid, uint32_t room_id) = 0;
};

// Watches the video of users of many rooms from a monitoring host.
class IPeeker
{
public:
    virtual int init() = 0;
    virtual void uninit() = 0;
    virtual void register_event(IPeekEvent *sink) = 0;
    virtual void unregister_event() = 0;
    virtual int start(uint32_t peeker_id,
                      const char *host,
                      uint16_t port,
                      uint16_t count,
                      const uint32_t *uids,
                      IPeekerFilter *filter) = 0;
    virtual void stop() = 0;
    virtual bool is_running() const = 0;
    virtual int update(bool flush, uint16_t count, const uint32_t *uids) = 0;

protected:
    virtual ~IPeeker() = default;
};

// One peeker per process. destroy_peeker stops its thread before it returns.
ZONTRA_API IPeeker *create_peeker();
ZONTRA_API void destroy_peeker();

} // namespace Zontra
