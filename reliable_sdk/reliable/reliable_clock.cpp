/*
 * Supplies steady and wall time in seconds, plus the wait until either changes, from the system or
 * one replaceable source.
 */
#include "reliable_clock.h"

#include "su_platform.h"

#include <atomic>
#include <time.h>

namespace ReliableSdk {

namespace {

std::atomic<ClockSource> g_source{nullptr};

// Rounds up so that a wait never ends early: 1250000 gives 750, 1999999 gives 1, and an exact
// second gives 1000. The double remainder keeps negative times in range.
int msToNextSecond(int64_t micros)
{
    const int64_t into = ((micros % 1000000) + 1000000) % 1000000;
    return int((1000000 - into + 999) / 1000);
}

} // namespace

int64_t clock_seconds()
{
    // Loaded once, so the pointer tested is the one called even if another thread replaces it.
    const ClockSource source = g_source.load();
    return (source ? source() : su_get_sys_time()) / 1000000;
}

int64_t wall_seconds()
{
    const ClockSource source = g_source.load();
    return source ? source() / 1000000 : static_cast<int64_t>(time(nullptr));
}

int ms_to_next_second()
{
    const ClockSource source = g_source.load();
    if (source)
        return msToNextSecond(source());
    timespec wall = {};
    clock_gettime(CLOCK_REALTIME, &wall);
    const int steady = msToNextSecond(su_get_sys_time());
    const int toWall = msToNextSecond(int64_t(wall.tv_nsec) / 1000);
    return steady < toWall ? steady : toWall;
}

void set_clock_source(ClockSource source)
{
    g_source.store(source);
}

} // namespace ReliableSdk
