#include "PDFPage.h"

#include "IPDFReader.h"

#include <QImage>

namespace LS {
namespace {

void freePixels(void *pixels)
{
    delete[] static_cast<unsigned char *>(pixels);
}

} // namespace

PDFPage::PDFPage(int) {}

PDFPage::~PDFPage() = default;

void PDFPage::generate(const Plugin::PDFPageImage &image)
{
    release();
    if (!image.pixels)
        return;
    if (image.width <= 0 || image.height <= 0 || image.bytesPerLine < image.width * 3) {
        freePixels(image.pixels);
        return;
    }
    // The image owns the buffer from here and frees it when it goes.
    const QImage pixels(image.pixels, image.width, image.height, image.bytesPerLine,
                        QImage::Format_RGB888, freePixels, image.pixels);
    m_image = QPixmap::fromImage(pixels);
}

void PDFPage::release()
{
    m_image = QPixmap();
}

} // namespace LS
