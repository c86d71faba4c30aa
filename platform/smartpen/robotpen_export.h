/*
 * Exports ROBOTPEN_API symbols while ROBOTPEN_BUILDING is defined; otherwise the macro is empty.
 */
#pragma once

#if defined(ROBOTPEN_BUILDING)
#define ROBOTPEN_API __attribute__((visibility("default")))
#else
#define ROBOTPEN_API
#endif
