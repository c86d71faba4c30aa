#pragma once

#include "ZontraTypes.h"

#include <vector>

namespace Zontra {
namespace Internal {

// Fills `buffer` with a moving I420 test picture of even size and points `frame` at it.
void fillSyntheticFrame(std::vector<uint8_t> &buffer,
                        VideoFrame &frame,
                        uint32_t width,
                        uint32_t height,
                        uint32_t seed,
                        unsigned tick);

} // namespace Internal
} // namespace Zontra
