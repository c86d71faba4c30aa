#pragma once

#include <QPixmap>

namespace LS {

namespace Plugin {
struct PDFPageImage;
}

// The rendered image of one page of a book, null while the page is not rendered.
class PDFPage
{
public:
    explicit PDFPage(int index);
    virtual ~PDFPage();

    // Takes over the record's pixels (freed here) as the page's image.
    void generate(const Plugin::PDFPageImage &image);
    void release();

    bool isValid() const { return !m_image.isNull(); }
    int getWidth() const { return m_image.width(); }
    int getHeight() const { return m_image.height(); }
    QRect getRect() const { return m_image.rect(); }
    const QPixmap &getImage() const { return m_image; }

private:
    QPixmap m_image;
};

} // namespace LS
