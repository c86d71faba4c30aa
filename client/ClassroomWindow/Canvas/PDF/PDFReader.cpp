/*
 * Gives each default-built reader its own document reader from one shared PDFPlugin, created on
 * first use.
 */
#include "PDFReader.h"

#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "IPDFReader.h"

#include <QtGlobal>

namespace LS {

QScopedPointer<PDFPlugin> PDFReader::m_plugin;

PDFReader::PDFReader()
{
    if (!m_plugin)
        m_plugin.reset(new PDFPlugin);
    m_reader = m_plugin->createReader();
}

PDFReader::PDFReader(const QSharedPointer<Plugin::IPDFReader> &reader) : m_reader(reader) {}

PDFReader::~PDFReader() = default;

int PDFReader::pageCount() const
{
    // A document declaring 5000 pages counts as 1000, a negative count as 0.
    return m_reader ? qBound(0, m_reader->pageCount(), kMaxPages) : 0;
}

} // namespace LS
