#pragma once

#include <QImage>

#include <cstring>

namespace LS {
namespace Plugin {

// Writes `image` as rows of RGB888 `bytesPerLine` apart, the same bytes as
// QImage::convertToFormat(QImage::Format_RGB888). The renderer's own format is converted in one
// pass without an image between; any other goes through Qt's conversion.
inline void copyToRgb888(const QImage &image, unsigned char *out, int bytesPerLine)
{
    const int width = image.width();
    if (image.format() != QImage::Format_RGB32) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(out + static_cast<size_t>(y) * bytesPerLine, rgb.constScanLine(y),
                        static_cast<size_t>(width) * 3);
        return;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        unsigned char *row = out + static_cast<size_t>(y) * bytesPerLine;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = in[x];
            row[3 * x] = static_cast<unsigned char>(qRed(pixel));
            row[3 * x + 1] = static_cast<unsigned char>(qGreen(pixel));
            row[3 * x + 2] = static_cast<unsigned char>(qBlue(pixel));
        }
    }
}

} // namespace Plugin
} // namespace LS
