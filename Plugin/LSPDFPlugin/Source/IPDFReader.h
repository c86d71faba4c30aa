#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace LS {
namespace Plugin {

// One rendered page. The pixels are rows of RGB888, `bytesPerLine` apart, allocated with
// new[]; they belong to the caller, who frees them with delete[]. Null pixels: no image.
struct PDFPageImage
{
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerLine = 0;
    unsigned char *pixels = nullptr;
};

// A reader of one PDF document. Calls never overlap: the client makes them one at a time, on
// whichever thread renders its pages; only the abort flag of a render is set from elsewhere.
class IPDFReader
{
public:
    virtual ~IPDFReader() = default;

    // `path` in UTF-8. False for a file that is missing, not a PDF or locked.
    virtual bool open(const std::string &path) = 0;
    // 0 while no document is open.
    virtual int pageCount() = 0;
    // The first page's width and height; only their ratio is meaningful.
    virtual std::pair<float, float> pageSize() = 0;
    // The page at `width` pixels; a height of -1 keeps the page's proportions.
    virtual PDFPageImage renderPage(int page, int width, int height) = 0;
    // As renderPage, but the render stops soon after `abort` turns true, which another thread
    // may do while it runs; a stopped render gives no image.
    virtual PDFPageImage
    renderPageUnlessAborted(int page, int width, int height, const std::atomic<bool> &abort) = 0;
};

} // namespace Plugin
} // namespace LS

// Entry points resolved by name when the library is loaded at run time.
extern "C" {
using CreatePDFReaderFunction = LS::Plugin::IPDFReader *(*)();
using DestroyPDFReaderFunction = void (*)(LS::Plugin::IPDFReader *);

__attribute__((visibility("default"))) LS::Plugin::IPDFReader *createPDFReader();
__attribute__((visibility("default"))) void destroyPDFReader(LS::Plugin::IPDFReader *reader);
}
