#pragma once

#include <QSharedPointer>

#include <functional>

QT_BEGIN_NAMESPACE
class QLibrary;
QT_END_NAMESPACE

namespace LS {

namespace Plugin {
class IPDFReader;
}

// The loaded PDF library of the process and the readers it makes. A library that is
// missing is reported once and never tried again; its readers are then null.
class PDFPlugin
{
public:
    using MissingNotifier = std::function<void()>;

    PDFPlugin();
    ~PDFPlugin();
    PDFPlugin(const PDFPlugin &) = delete;
    PDFPlugin &operator=(const PDFPlugin &) = delete;

    void load();
    void unload();
    // Null when the library or an entry point is missing or the library made nothing.
    QSharedPointer<Plugin::IPDFReader> createReader();

    static QString libraryPath();
    // Tells the user that the library is missing. The default shows a non-modal box: a
    // nested event loop here could re-enter the code that opens windows while the room's
    // snapshot is applied.
    static void setMissingNotifier(const MissingNotifier &notifier);

private:
    using CreateFunction = Plugin::IPDFReader *(*)();
    using DestroyFunction = void (*)(Plugin::IPDFReader *);

    QLibrary *m_library = nullptr;
    CreateFunction m_create = nullptr;
    DestroyFunction m_destroy = nullptr;
};

} // namespace LS
