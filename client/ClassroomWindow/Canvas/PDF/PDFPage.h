#pragma once

#include <QImage>

namespace LS {

namespace Plugin {
struct PDFPageImage;
}

// The rendered image of one page of a book, null while the page is not rendered. The image
// keeps the plug-in's pixels as they came: no copy, no conversion.
class PDFPage
{
public:
    explicit PDFPage(int index);
    virtual ~PDFPage();

    // An image over the record's pixels, which it frees when it goes; null for a record without
    // usable pixels (whose buffer is freed at once). Safe on any thread.
    static QImage imageFrom(const Plugin::PDFPageImage &image);

    // Takes over the record's pixels (freed here) as the page's image.
    void generate(const Plugin::PDFPageImage &image);
    void setImage(const QImage &image) { m_image = image; }
    void release();

    bool isValid() const { return !m_image.isNull(); }
    int getWidth() const { return m_image.width(); }
    int getHeight() const { return m_image.height(); }
    QRect getRect() const { return m_image.rect(); }
    const QImage &getImage() const { return m_image; }

private:
    QImage m_image;
};

} // namespace LS
