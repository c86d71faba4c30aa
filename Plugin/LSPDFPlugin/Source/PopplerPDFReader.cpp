#include "PopplerPDFReader.h"

#include "Rgb888.h"

#include <poppler-qt5.h>

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <cmath>

namespace LS {
namespace Plugin {
namespace {

// Poppler measures pages in points.
const double kPointsPerInch = 72.0;
// Bounds a render so that a hostile page size cannot ask for gigabytes of pixels.
const int kMaxSide = 16384;

// Poppler asks this between the drawing operations of a page.
bool renderAborted(const QVariant &flag)
{
    return reinterpret_cast<const std::atomic<bool> *>(flag.value<quintptr>())->load();
}

} // namespace

PopplerPDFReader::PopplerPDFReader() = default;
PopplerPDFReader::~PopplerPDFReader() = default;

bool PopplerPDFReader::open(const std::string &path)
{
    m_document.reset();
    std::unique_ptr<Poppler::Document> document(
        Poppler::Document::load(QString::fromStdString(path)));
    if (!document || document->isLocked() || document->numPages() <= 0)
        return false;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    document->setPaperColor(Qt::white);
    m_document = std::move(document);
    return true;
}

int PopplerPDFReader::pageCount()
{
    return m_document ? m_document->numPages() : 0;
}

std::pair<float, float> PopplerPDFReader::pageSize()
{
    if (!m_document)
        return {0.0f, 0.0f};
    std::unique_ptr<Poppler::Page> page(m_document->page(0));
    if (!page)
        return {0.0f, 0.0f};
    const QSizeF size = page->pageSizeF();
    return {static_cast<float>(size.width()), static_cast<float>(size.height())};
}

PDFPageImage PopplerPDFReader::renderPage(int index, int width, int height)
{
    const std::atomic<bool> never{false};
    return renderPageUnlessAborted(index, width, height, never);
}

PDFPageImage PopplerPDFReader::renderPageUnlessAborted(int index,
                                                       int width,
                                                       int height,
                                                       const std::atomic<bool> &abort)
{
    PDFPageImage result;
    if (abort.load() || !m_document || index < 0 || index >= m_document->numPages() || width <= 0 ||
        width > kMaxSide)
        return result;
    std::unique_ptr<Poppler::Page> page(m_document->page(index));
    if (!page)
        return result;
    const QSizeF points = page->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0)
        return result;
    const double scale = width / points.width();
    if (height < 0)
        height = static_cast<int>(std::lround(points.height() * scale));
    if (height <= 0 || height > kMaxSide)
        return result;
    // Cutting the render to exactly width x height keeps the size the caller asked for
    // whatever rounding the resolution brings.
    const double dpi = scale * kPointsPerInch;
    const double yDpi = height / points.height() * kPointsPerInch;
    const QImage rendered =
        page->renderToImage(dpi, yDpi, 0, 0, width, height, Poppler::Page::Rotate0, nullptr,
                            nullptr, &renderAborted, QVariant::fromValue(quintptr(&abort)));
    // A stopped render is a page drawn in part.
    if (rendered.isNull() || abort.load())
        return result;
    // Converted once, straight into the buffer handed over.
    const int bytesPerLine = rendered.width() * 3;
    auto *pixels = new unsigned char[static_cast<size_t>(bytesPerLine) * rendered.height()];
    copyToRgb888(rendered, pixels, bytesPerLine);
    result.width = rendered.width();
    result.height = rendered.height();
    result.bytesPerLine = bytesPerLine;
    result.pixels = pixels;
    return result;
}

} // namespace Plugin
} // namespace LS

LS::Plugin::IPDFReader *createPDFReader()
{
    return new LS::Plugin::PopplerPDFReader;
}

void destroyPDFReader(LS::Plugin::IPDFReader *reader)
{
    delete reader;
}
