/*
 * Builds a small planar YUV picture in memory for tests and compares colours with a tolerance for
 * each channel. The constructor fills three padded planes band by band and then records their
 * addresses, which the accessors hand out together with the strides.
 */
#pragma once

#include <QColor>
#include <QVector>

// An I420 test frame: each row band has one (Y, U, V) value; lines carry padding so the
// source strides differ from the widths.
class VideoTestFrame
{
public:
    struct Yuv
    {
        int y, u, v;
    };

    VideoTestFrame(int width, int height, const QVector<Yuv> &bands, int padding = 7)
        : m_width(width), m_height(height)
    {
        m_strides[0] = width + padding;
        // Chroma sizes round up: width 5 gives 3 samples, and a stride of 10 with the default
        // padding.
        m_strides[1] = m_strides[2] = (width + 1) / 2 + padding;
        const int chromaHeight = (height + 1) / 2;
        m_planes[0].fill(0xee, m_strides[0] * height);
        m_planes[1].fill(0xee, m_strides[1] * chromaHeight);
        m_planes[2].fill(0xee, m_strides[2] * chromaHeight);
        for (int row = 0; row < height; ++row) {
            // Needs at least one band. With height 4 and two bands, rows 0 and 1 take the first,
            // rows 2 and 3 the second.
            const Yuv &band = bands.at(row * bands.size() / height);
            memset(m_planes[0].data() + row * m_strides[0], band.y, size_t(width));
            // Two rows share one chroma line, which takes the even row's band.
            if (row % 2 == 0) {
                memset(m_planes[1].data() + row / 2 * m_strides[1], band.u,
                       size_t((width + 1) / 2));
                memset(m_planes[2].data() + row / 2 * m_strides[2], band.v,
                       size_t((width + 1) / 2));
            }
        }
        for (int i = 0; i < 3; ++i)
            m_pointers[i] = m_planes[i].constData();
    }

    const unsigned char **planes() { return m_pointers; }
    const int *strides() const { return m_strides; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    QVector<unsigned char> m_planes[3];
    const unsigned char *m_pointers[3] = {nullptr, nullptr, nullptr};
    int m_strides[3] = {0, 0, 0};
    int m_width;
    int m_height;
};

inline bool colourNear(const QColor &actual, const QColor &expected, int tolerance = 6)
{
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance;
}
