/*
 * Paints a planar 4:2:0 test picture whose luma ramp shifts with the tick and whose chroma planes
 * are flat tints taken from the seed; the frame only points into the buffer, so the buffer must
 * outlive it and stay unresized.
 */
#include "SyntheticFrame.h"

#include <algorithm>

namespace Zontra {
namespace Internal {

void fillSyntheticFrame(std::vector<uint8_t> &buffer,
                        VideoFrame &frame,
                        uint32_t width,
                        uint32_t height,
                        uint32_t seed,
                        unsigned tick)
{
    const size_t lumaSize = size_t(width) * height;
    const size_t chromaSize = lumaSize / 4;
    // 320 x 240 gives 76800 luma bytes and 19200 per chroma plane, 115200 in all.
    buffer.resize(lumaSize + 2 * chromaSize);
    uint8_t *y = buffer.data();
    // A diagonal ramp that moves a little every frame, tinted per source.
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t col = 0; col < width; ++col)
            y[size_t(row) * width + col] = static_cast<uint8_t>(16 + (row + col + tick * 4) % 220);
    // The modulo keeps tints within 64 to 191; seed 1 gives 101 here and 155 below.
    std::fill(buffer.begin() + lumaSize, buffer.begin() + lumaSize + chromaSize,
              static_cast<uint8_t>(64 + seed * 37 % 128));
    std::fill(buffer.begin() + lumaSize + chromaSize, buffer.end(),
              static_cast<uint8_t>(64 + seed * 91 % 128));
    frame.y = y;
    frame.u = y + lumaSize;
    frame.v = y + lumaSize + chromaSize;
    frame.width = width;
    frame.height = height;
    frame.y_stride = int32_t(width);
    frame.u_stride = int32_t(width / 2);
    frame.v_stride = int32_t(width / 2);
}

} // namespace Internal
} // namespace Zontra
