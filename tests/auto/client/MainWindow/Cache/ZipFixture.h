/*
 * Turns a list of in-memory entries into a new archive on disk, one after another, and gives up at
 * the first that fails.
 */
#pragma once

// Builds zip packages for tests and benchmarks with minizip's writer.

#include <QByteArray>
#include <QList>
#include <QString>

#include <zip.h>

namespace ZipFixture {

struct Entry
{
    QByteArray name;
    QByteArray data;
    unsigned long externalAttributes = 0;
    bool stored = false; // no compression
};

inline unsigned long unixFolder()
{
    // The upper sixteen bits carry the Unix mode, octal 040755 for a folder, and 0x10 is the DOS
    // folder bit: 0x41ED0010 together.
    return (0040755ul << 16) | 0x10;
}

inline unsigned long unixFile()
{
    return 0100644ul << 16;
}

inline bool write(const QString &path, const QList<Entry> &entries)
{
    zipFile zip = zipOpen64(path.toUtf8().constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const Entry &entry : entries) {
        zip_fileinfo info = {};
        info.external_fa = entry.externalAttributes;
        const int level = entry.stored ? 0 : Z_DEFAULT_COMPRESSION;
        const int method = entry.stored ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0,
                                  nullptr, method, level, 1) != ZIP_OK) {
            ok = false;
            break;
        }
        if (!entry.data.isEmpty() &&
            zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) != ZIP_OK)
            ok = false;
        // Reached after a failed write too, so that the open entry is closed before the archive
        // is.
        zipCloseFileInZip(zip);
        if (!ok)
            break;
    }
    zipClose(zip, nullptr);
    return ok;
}

} // namespace ZipFixture
