#pragma once

#include <QScopedPointer>
#include <QSharedPointer>

namespace LS {

class PDFPlugin;

namespace Plugin {
class IPDFReader;
}

// The reader of one PDF window, null when the library made none. The first reader of the
// process loads the library, which stays loaded until the process exits.
class PDFReader
{
public:
    PDFReader();
    // A reader made elsewhere, such as one built into a test.
    explicit PDFReader(const QSharedPointer<Plugin::IPDFReader> &reader);
    ~PDFReader();

    // A document may declare any number of pages; no more than this many are laid out.
    static constexpr int kMaxPages = 1000;

    explicit operator bool() const { return !m_reader.isNull(); }
    // The open document's pages up to kMaxPages; 0 without a reader.
    int pageCount() const;
    Plugin::IPDFReader *operator->() const { return m_reader.data(); }
    Plugin::IPDFReader *get() const { return m_reader.data(); }
    // For work that may outlive the window, such as a render still running when it closes.
    QSharedPointer<Plugin::IPDFReader> shared() const { return m_reader; }

private:
    QSharedPointer<Plugin::IPDFReader> m_reader;

    static QScopedPointer<PDFPlugin> m_plugin;
};

} // namespace LS
