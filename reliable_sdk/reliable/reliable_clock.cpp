#include "reliable_clock.h"

#include "su_platform.h"

#include <atomic>
#include <time.h>

namespace ReliableSdk {

namespace {

std::atomic<ClockSource> g_source{nullptr};

} // namespace

int64_t clock_seconds()
{
    const ClockSource source = g_source.load();
    return (source ? source() : su_get_sys_time()) / 1000000;
}

int64_t wall_seconds()
{
    const ClockSource source = g_source.load();
    return source ? source() / 1000000 : static_cast<int64_t>(time(nullptr));
}

void set_clock_source(ClockSource source)
{
    g_source.store(source);
}

} // namespace ReliableSdk
