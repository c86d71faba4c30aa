#include "PDFBook.h"

#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Canvas/PDF/PDFPage.h"
#include "ClassroomWindow/Canvas/PDF/PDFReader.h"
#include "IPDFReader.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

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
    qDeleteAll(m_pages);
}

void PDFBook::init()
{
    const int count = m_reader.pageCount();
    m_pages.reserve(count);
    for (int i = 0; i < count; ++i)
        m_pages.append(new PDFPage(i));
}

void PDFBook::adjust(int width)
{
    prepareGeometryChange();
    if (m_reader) {
        const Plugin::PDFPageImage first = m_reader->renderPage(0, width, -1);
        if (first.pixels) {
            m_renderWidth = width;
            m_pageWidth = first.width;
            m_pageHeight = first.height;
        }
        delete[] first.pixels;
    }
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

const PDFPage *PDFBook::getPageImage(int index) const
{
    return index >= 0 && index < m_pages.size() ? m_pages.at(index) : nullptr;
}

QRectF PDFBook::rect() const
{
    return QRectF(0, 0, m_pageWidth, getBookHeight());
}

void PDFBook::draw(QPainter *painter)
{
    painter->setPen(separatorPen());
    const int count = m_pages.size();
    for (int i = m_currentPage; i <= m_currentPage + 1 && i < count; ++i) {
        if (i < 0)
            continue;
        const PDFPage *page = m_pages.at(i);
        const QRect target(0, i * m_pageHeight, m_pageWidth, m_pageHeight);
        if (page->isValid())
            painter->drawPixmap(target, page->getImage());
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

void PDFBook::executeRefresh()
{
    const int count = m_pages.size();
    QSet<int> window;
    for (int i = m_currentPage - 1; i <= m_currentPage + 1; ++i) {
        if (i >= 0 && i < count)
            window.insert(i);
    }
    for (int index : qAsConst(window))
        generatePageImage(index);
    for (int index : qAsConst(m_renderedPages)) {
        if (!window.contains(index))
            m_pages.at(index)->release();
    }
    m_renderedPages = window;
    update();
}

void PDFBook::generatePageImage(int index)
{
    if (index < 0 || index >= m_pages.size() || !m_reader)
        return;
    PDFPage *page = m_pages.at(index);
    const int width = 2 * m_renderWidth;
    if (page->isValid() && page->getWidth() == width)
        return;
    const Plugin::PDFPageImage image = m_reader->renderPage(index, width, -1);
    if (image.pixels)
        page->generate(image);
}

} // namespace LS
