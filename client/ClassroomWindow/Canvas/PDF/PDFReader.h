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
    ~PDFReader();

    explicit operator bool() const { return !m_reader.isNull(); }
    Plugin::IPDFReader *operator->() const { return m_reader.data(); }
    Plugin::IPDFReader *get() const { return m_reader.data(); }

private:
    QSharedPointer<Plugin::IPDFReader> m_reader;

    static QScopedPointer<PDFPlugin> m_plugin;
};

} // namespace LS
