#pragma once

#include "zontra_export.h"

#include <stdint.h>

// Platform layer of the real-time library: threads, mutexes, a steady clock and
// sleeping. Plain C calls so that callers need nothing else of the library.

extern "C" {

typedef void *su_mutex_t;
typedef void *su_thread_t;
typedef long (*su_thread_entry_t)(void *argument);

// Balanced by su_platform_uninit; extra calls of either are harmless.
ZONTRA_API int su_platform_init(void);
ZONTRA_API void su_platform_uninit(void);

// Starts a detached thread running entry(argument). The attributes are not
// used. Returns a non-null token on success, null when no thread could start.
ZONTRA_API su_thread_t su_create_thread(void *attributes, su_thread_entry_t entry, void *argument);

// A non-recursive mutex; null when it could not be made.
ZONTRA_API su_mutex_t su_create_mutex(void);
ZONTRA_API void su_destroy_mutex(su_mutex_t mutex);
ZONTRA_API void su_mutex_lock(su_mutex_t mutex);
ZONTRA_API void su_mutex_unlock(su_mutex_t mutex);

// Microseconds of a steady clock; only differences are meaningful.
ZONTRA_API int64_t su_get_sys_time(void);

ZONTRA_API void su_sleep(int seconds, int microseconds);

} // extern "C"
