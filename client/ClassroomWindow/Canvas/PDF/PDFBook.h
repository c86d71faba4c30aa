#pragma once

#include "ClassroomWindow/Board/BoardObject.h"

#include <QSet>
#include <QSizeF>
#include <QVector>

QT_BEGIN_NAMESPACE
class QImage;
class QTimer;
QT_END_NAMESPACE

namespace LS {

class PDFPage;
class PDFPageRenderer;
class PDFReader;

// The pages of a document laid out one below the other on a board, all with the size of
// the first page at the book's width. Only the page at the top of the view and its two
// neighbours hold an image, rendered at the width the screen draws (the book's width times its
// pixel ratio) on a thread of their own once scrolling has rested for a moment: the page in
// view first, then its neighbours. A page keeps its last image until the new one is there.
class PDFBook : public BoardObject
{
    Q_OBJECT
public:
    explicit PDFBook(PDFReader &reader);
    ~PDFBook() override;

    void init();
    // Lays the book out for `width` pixels from the size of its first page.
    void adjust(int width);
    void refresh();

    // The page at the top of the view and the view's distance below that page's top.
    int getPage() const;
    int getPageOffset() const;
    int getPageHeight() const { return m_pageHeight; }
    int getPageWidth() const { return m_pageWidth; }
    int getBookWidth() const { return m_pageWidth; }
    int getBookHeight() const { return m_pages.size() * m_pageHeight; }
    int getPageCount() const { return m_pages.size(); }
    // The pages that hold an image or will once it is rendered, for tests of the window.
    QSet<int> getRenderedPages() const { return m_renderedPages; }
    // The width in pixels that pages are rendered at.
    int getPixelWidth() const;
    const PDFPage *getPageImage(int index) const;

    // The page that holds the scroll value `value`.
    int pageAt(int value) const;

    QRectF rect() const override;
    void draw(QPainter *painter) override;
    void handleAddedToSceneEvent(QGraphicsScene *scene) override;

public slots:
    void executeRefresh();
    void scheduleRefresh(int value);

private:
    // True when the page still needs an image at the pixel width.
    bool needsImage(int index) const;
    void onPageRendered(int index, int width, const QImage &image);
    QRectF pageRect(int index) const;

    PDFReader &m_reader;
    int m_currentPage = 0;
    int m_renderWidth = 0;
    int m_pageWidth = 0;
    int m_pageHeight = 0;
    QTimer *m_refreshTimer = nullptr;
    QSet<int> m_renderedPages;
    QVector<PDFPage *> m_pages;
    // The first page's size in points, read before rendering starts: the layout comes from it.
    QSizeF m_firstPageSize;
    PDFPageRenderer *m_renderer = nullptr;
};

} // namespace LS
