#include "reliable_log.h"

#include <stdarg.h>
#include <stdio.h>

namespace ReliableSdk {

SdkLogCallback g_log_cb = nullptr;

void do_log(SdkLogLevel level, const char *format, ...)
{
    const SdkLogCallback sink = g_log_cb;
    if (!sink)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    sink(level, text);
}

} // namespace ReliableSdk
