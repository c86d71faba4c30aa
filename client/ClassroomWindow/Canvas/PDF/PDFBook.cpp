#include "PDFBook.h"

#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFPage.h"
#include "ClassroomWindow/Canvas/PDF/PDFPageRenderer.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"
#include "IPDFReader.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <limits>

namespace LS {
namespace {

const int kRefreshDelayMs = 100;

const QPen &separatorPen()
{
    static const QPen pen(QColor(QStringLiteral("#808080")), 1, Qt::SolidLine);
    return pen;
}

} // namespace

PDFBook::PDFBook(PDFReader &reader) : BoardObject(nullptr), m_reader(reader)
{
    // Under every layer of the board, and never the target of a click.
    setZValue(-1);
    setAcceptedMouseButtons(Qt::NoButton);
    init();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshDelayMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &PDFBook::executeRefresh);
}

PDFBook::~PDFBook()
{
    // Returns at once: a render in progress ends on its own thread, which never touches the
    // pages.
    delete m_renderer;
    qDeleteAll(m_pages);
}

void PDFBook::init()
{
    const int count = m_reader.pageCount();
    m_pages.reserve(count);
    for (int i = 0; i < count; ++i)
        m_pages.append(new PDFPage(i));
    if (!m_reader || count == 0)
        return;
    const std::pair<float, float> size = m_reader->pageSize();
    m_firstPageSize = QSizeF(size.first, size.second);
    // From here on only the rendering thread calls the reader.
    m_renderer = new PDFPageRenderer(m_reader, this);
    connect(m_renderer, &PDFPageRenderer::rendered, this, &PDFBook::onPageRendered);
}

void PDFBook::adjust(int width)
{
    // Laid out from the first page's size as the plug-in renders it at `width`, without
    // rendering it here.
    if (width <= 0 || m_firstPageSize.width() <= 0 || m_firstPageSize.height() <= 0)
        return;
    const double scale = width / m_firstPageSize.width();
    const long height = std::lround(m_firstPageSize.height() * scale);
    if (height <= 0 || height > std::numeric_limits<int>::max() / qMax(1, m_pages.size()))
        return;
    prepareGeometryChange();
    m_renderWidth = width;
    m_pageWidth = width;
    m_pageHeight = int(height);
    update();
}

void PDFBook::refresh()
{
    m_currentPage = getPage();
    executeRefresh();
}

int PDFBook::pageAt(int value) const
{
    return m_pageHeight > 0 ? value / m_pageHeight : 0;
}

int PDFBook::getPage() const
{
    const BoardView *view = getBoardView();
    return view ? pageAt(view->getVerticalScrollBarPosition()) : 0;
}

int PDFBook::getPageOffset() const
{
    const BoardView *view = getBoardView();
    return view ? view->getVerticalScrollBarPosition() - getPage() * m_pageHeight : 0;
}

int PDFBook::getPixelWidth() const
{
    const BoardView *view = getBoardView();
    const qreal ratio = view ? view->devicePixelRatioF() : 1.0;
    return qRound(m_renderWidth * ratio);
}

const PDFPage *PDFBook::getPageImage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

QRectF PDFBook::rect() const
{
    return QRectF(0, 0, m_pageWidth, getBookHeight());
}

QRectF PDFBook::pageRect(int index) const
{
    return QRectF(0, index * m_pageHeight, m_pageWidth, m_pageHeight);
}

void PDFBook::draw(QPainter *painter)
{
    painter->setPen(separatorPen());
    const int count = m_pages.size();
    for (int i = m_currentPage; i <= m_currentPage + 1 && i < count; ++i) {
        if (i < 0)
            continue;
        const PDFPage *page = m_pages.at(i);
        if (page->isValid())
            painter->drawImage(pageRect(i), page->getImage());
        if (i != count - 1) {
            // Through the middle of the page's last pixel row, so that an antialiased
            // board draws it crisp instead of half over two rows.
            const double y = (i + 1) * m_pageHeight - 0.5;
            painter->drawLine(QPointF(0, y), QPointF(m_pageWidth, y));
        }
    }
}

void PDFBook::handleAddedToSceneEvent(QGraphicsScene *scene)
{
    if (!scene || scene->views().isEmpty())
        return;
    connect(scene->views().first()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PDFBook::scheduleRefresh);
}

void PDFBook::scheduleRefresh(int value)
{
    m_currentPage = pageAt(value);
    m_refreshTimer->start();
}

bool PDFBook::needsImage(int index) const
{
    const PDFPage *page = m_pages.at(index);
    return !page->isValid() || page->getWidth() != getPixelWidth();
}

void PDFBook::executeRefresh()
{
    const int count = m_pages.size();
    QSet<int> window;
    QVector<int> wanted;
    // The page in view and the one below it are drawn, the one above is ready for a turn back.
    for (int index : {m_currentPage, m_currentPage + 1, m_currentPage - 1}) {
        if (index < 0 || index >= count)
            continue;
        window.insert(index);
        if (needsImage(index))
            wanted.append(index);
    }
    for (int index : qAsConst(m_renderedPages)) {
        if (!window.contains(index))
            m_pages.at(index)->release();
    }
    m_renderedPages = window;
    if (m_renderer && m_renderWidth > 0)
        m_renderer->request(wanted, getPixelWidth());
    update();
}

void PDFBook::onPageRendered(int index, int width, const QImage &image)
{
    // A late result for a page that left the window or for an earlier width is dropped; a page
    // the plug-in could not render stays as it was.
    if (image.isNull() || width != getPixelWidth() || !m_renderedPages.contains(index))
        return;
    m_pages.at(index)->setImage(image);
    update(pageRect(index));
}

} // namespace LS
