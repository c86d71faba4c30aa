#pragma once

#include <memory>

namespace LS {

// One I420 frame copied out of the caller's planes. Every line is padded to a multiple of
// 4 bytes, so the planes can be uploaded with GL's default unpack alignment.
class VideoFrameBuffer
{
public:
    static int paddedStride(int width) { return (width + 3) & ~3; }
    static int chromaLength(int length) { return (length + 1) >> 1; }
    // A frame with pixels and all three planes; the displays skip any other.
    static bool
    isDisplayable(const unsigned char **planes, const int *strides, int width, int height);

    // Copies the planes Y, U, V. The buffers are reallocated only when the size changes.
    // Returns false, keeping the held frame, for a frame without pixels or planes.
    bool assign(const unsigned char **planes, const int *strides, int width, int height);
    void clear();

    bool isEmpty() const { return !m_planes[0]; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int planeWidth(int plane) const { return plane == 0 ? m_width : chromaLength(m_width); }
    int planeHeight(int plane) const { return plane == 0 ? m_height : chromaLength(m_height); }
    int stride(int plane) const { return m_strides[plane]; }
    const unsigned char *plane(int plane) const { return m_planes[plane].get(); }

private:
    std::unique_ptr<unsigned char[]> m_planes[3];
    int m_strides[3] = {0, 0, 0};
    int m_width = 0;
    int m_height = 0;
};

} // namespace LS
