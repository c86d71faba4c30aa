#pragma once

#include <QImage>

namespace LS {

namespace Plugin {
struct PDFPageImage;
}

// The rendered image of one page of a book, null while the page is not rendered, in the format
// the screen draws without converting it again at every paint.
class PDFPage
{
public:
    explicit PDFPage(int index);
    virtual ~PDFPage();

    // The record's pixels as an image to draw, converted in one pass; null for a record without
    // usable pixels. Frees the record's buffer. Safe on any thread, so it is done where pages
    // are rendered.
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
