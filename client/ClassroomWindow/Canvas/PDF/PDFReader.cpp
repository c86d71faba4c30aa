#include "PDFReader.h"

#include "ClassroomWindow/Canvas/PDF/PDFPlugin.h"
#include "IPDFReader.h"

namespace LS {

QScopedPointer<PDFPlugin> PDFReader::m_plugin;

PDFReader::PDFReader()
{
    if (!m_plugin)
        m_plugin.reset(new PDFPlugin);
    m_reader = m_plugin->createReader();
}

PDFReader::~PDFReader() = default;

} // namespace LS
