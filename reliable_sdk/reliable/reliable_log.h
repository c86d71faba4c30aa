#pragma once

namespace ReliableSdk {

enum SdkLogLevel {
    SdkLogInfo = 0,
    SdkLogNotice = 1,
    SdkLogWarning = 2,
    SdkLogError = 3,
};

typedef void (*SdkLogCallback)(int level, const char *text);

// Set at initialisation; null means the library logs nothing.
extern SdkLogCallback g_log_cb;

void do_log(SdkLogLevel level, const char *format, ...) __attribute__((format(printf, 2, 3)));

} // namespace ReliableSdk
