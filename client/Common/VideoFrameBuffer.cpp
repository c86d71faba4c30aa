/*
 * Keeps a private copy of one I420 frame, so that it can be drawn after the caller's planes are
 * gone. assign checks the frame, sizes the three buffers when the dimensions change and copies the
 * pixels. There is no locking here; whoever shares a buffer between threads has to add it.
 */
#include "Common/VideoFrameBuffer.h"

#include <libyuv/convert.h>

namespace LS {

bool VideoFrameBuffer::isDisplayable(const unsigned char **planes,
                                     const int *strides,
                                     int width,
                                     int height)
{
    // Only the pointers and the size are checked; the strides and the length of the planes are the
    // caller's responsibility.
    return planes && strides && width > 0 && height > 0 && planes[0] && planes[1] && planes[2];
}

bool VideoFrameBuffer::assign(const unsigned char **planes,
                              const int *strides,
                              int width,
                              int height)
{
    if (!isDisplayable(planes, strides, width, height))
        return false;
    const int lumaStride = paddedStride(width);
    const int chromaStride = paddedStride(chromaLength(width));
    if (width != m_width || height != m_height) {
        // Frees the old planes before the new ones are allocated, so both sizes are not held at
        // once.
        clear();
        m_planes[0].reset(new unsigned char[size_t(lumaStride) * size_t(height)]);
        // A 5x3 frame has luma lines of 8 bytes, 24 in all, and chroma planes of 3x2 pixels with
        // lines of 4 bytes, 8 each.
        const size_t chromaBytes = size_t(chromaStride) * size_t(chromaLength(height));
        m_planes[1].reset(new unsigned char[chromaBytes]);
        m_planes[2].reset(new unsigned char[chromaBytes]);
        m_width = width;
        m_height = height;
        m_strides[0] = lumaStride;
        m_strides[1] = chromaStride;
        m_strides[2] = chromaStride;
    }
    libyuv::I420Copy(planes[0], strides[0], planes[1], strides[1], planes[2], strides[2],
                     m_planes[0].get(), m_strides[0], m_planes[1].get(), m_strides[1],
                     m_planes[2].get(), m_strides[2], width, height);
    return true;
}

void VideoFrameBuffer::clear()
{
    for (int i = 0; i < 3; ++i) {
        m_planes[i].reset();
        m_strides[i] = 0;
    }
    // No displayable frame has a width of 0, so the next assign is certain to allocate.
    m_width = 0;
    m_height = 0;
}

} // namespace LS
