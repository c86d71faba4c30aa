#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <zip.h>

namespace LS {
namespace Test {

using ZipEntries = QList<QPair<QByteArray, QByteArray>>;

// Writes a ZIP archive with the entries as given: names are stored byte for byte, so
// tests can build the archives a careless or hostile packer would produce.
inline bool WriteZip(const QString &path, const ZipEntries &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &entry : entries) {
        zip_fileinfo info = {};
        ok = ok &&
             zipOpenNewFileInZip64(zip, entry.first.constData(), &info, nullptr, 0, nullptr, 0,
                                   nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK &&
             (entry.second.isEmpty() ||
              zipWriteInFileInZip(zip, entry.second.constData(), unsigned(entry.second.size())) ==
                  ZIP_OK) &&
             zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace Test
} // namespace LS
