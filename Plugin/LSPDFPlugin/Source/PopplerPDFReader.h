#pragma once

#include "IPDFReader.h"

#include <memory>

namespace Poppler {
class Document;
}

namespace LS {
namespace Plugin {

// The reader over Poppler: pages are rasterised by its Splash back end on the caller's
// thread.
class PopplerPDFReader : public IPDFReader
{
public:
    PopplerPDFReader();
    ~PopplerPDFReader() override;

    bool open(const std::string &path) override;
    int pageCount() override;
    std::pair<float, float> pageSize() override;
    PDFPageImage renderPage(int page, int width, int height) override;
    PDFPageImage renderPageUnlessAborted(int page,
                                         int width,
                                         int height,
                                         const std::atomic<bool> &abort) override;

private:
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace Plugin
} // namespace LS
