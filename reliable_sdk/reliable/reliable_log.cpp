/*
 * Formats printf-style messages and hands them to one process-wide callback, dropping debug
 * messages before any formatting unless a relaxed atomic switch is on.
 */
#include "reliable_log.h"

#include "reliable.h"

#include <atomic>
#include <stdarg.h>
#include <stdio.h>

namespace ReliableSdk {
namespace {

std::atomic<bool> g_debug_lines{false};

} // namespace

SdkLogCallback g_log_cb = nullptr;

bool debug_log_enabled()
{
    return g_debug_lines.load(std::memory_order_relaxed);
}

void do_log(SdkLogLevel level, const char *format, ...)
{
    const SdkLogCallback sink = g_log_cb;
    if (!sink || (level == SdkLogDebug && !debug_log_enabled()))
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 bytes plus the terminator.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    sink(level, text);
}

} // namespace ReliableSdk

void reliable_set_debug_log(bool on)
{
    ReliableSdk::g_debug_lines.store(on, std::memory_order_relaxed);
}
