#pragma once

#include <QString>

namespace LS {

// Unpacks an update patch: a ZIP archive whose entries are paths relative to the top
// of the application bundle.
class ZipUtility
{
public:
    // Unpacks zipPath into a folder beside it named like the archive without its
    // suffix (outDir). False when the archive cannot be read or any entry could not
    // be written; entries that would land outside outDir are refused.
    static bool ZipUncompress(QString zipPath, QString &outDir);
};

} // namespace LS
