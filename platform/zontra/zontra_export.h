/*
 * Gives marked symbols default visibility while the library itself is built.
 */
#pragma once

#if defined(ZONTRA_BUILDING)
#define ZONTRA_API __attribute__((visibility("default")))
#else
#define ZONTRA_API
#endif
