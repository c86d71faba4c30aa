#pragma once

namespace ReliableSdk {

enum SdkLogLevel {
    // A line per frame: formatted only while debug lines are asked for.
    SdkLogDebug = -1,
    SdkLogInfo = 0,
    SdkLogNotice = 1,
    SdkLogWarning = 2,
    SdkLogError = 3,
};

typedef void (*SdkLogCallback)(int level, const char *text);

// Set at initialisation; null means the library logs nothing.
extern SdkLogCallback g_log_cb;

void do_log(SdkLogLevel level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Whether debug lines go to the callback (reliable_set_debug_log).
bool debug_log_enabled();

} // namespace ReliableSdk
