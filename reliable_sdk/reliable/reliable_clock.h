#pragma once

#include <stdint.h>

namespace ReliableSdk {

typedef int64_t (*ClockSource)();

// Seconds of the platform's steady clock, for heartbeats and connect resends.
int64_t clock_seconds();
// Wall-clock seconds, for the reconnect rate limit.
int64_t wall_seconds();

// Milliseconds until either clock reaches its next whole second (1..1000), so a
// waiting worker looks again as soon as a whole-second comparison can change.
int ms_to_next_second();

// Replaces both clocks with one microsecond source; null restores them. Lets
// tests move time forward instead of waiting.
void set_clock_source(ClockSource source);

} // namespace ReliableSdk
