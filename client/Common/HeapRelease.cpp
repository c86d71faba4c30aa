#include "HeapRelease.h"

#include <malloc.h>

namespace LS {

namespace {
const int kLargeBlockBytes = 128 * 1024;
}

void ReleaseLargeBlocksToSystem()
{
    // Either setting fixes both thresholds at their values.
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLargeBlockBytes);
}

} // namespace LS
