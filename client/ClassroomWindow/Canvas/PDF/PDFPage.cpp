/*
 * Turns a rendered RGB888 pixel record into a self-contained QImage and frees the record's buffer
 * on every path.
 */
#include "PDFPage.h"

#include "IPDFReader.h"

namespace LS {
namespace {

void freePixels(void *pixels)
{
    delete[] static_cast<unsigned char *>(pixels);
}

} // namespace

PDFPage::PDFPage(int) {}

PDFPage::~PDFPage() = default;

QImage PDFPage::imageFrom(const Plugin::PDFPageImage &image)
{
    if (!image.pixels)
        return QImage();
    // Three bytes make a pixel, so a row 100 wide needs at least 300. No QImage owns the buffer
    // yet, hence the explicit free.
    if (image.width <= 0 || image.height <= 0 || image.bytesPerLine < image.width * 3) {
        freePixels(image.pixels);
        return QImage();
    }
    // The buffer goes with the image over it, once converted.
    const QImage pixels(image.pixels, image.width, image.height, image.bytesPerLine,
                        QImage::Format_RGB888, freePixels, image.pixels);
    return pixels.convertToFormat(QImage::Format_RGB32);
}

void PDFPage::generate(const Plugin::PDFPageImage &image)
{
    m_image = imageFrom(image);
}

void PDFPage::release()
{
    m_image = QImage();
}

} // namespace LS
