#pragma once

#include <QString>

namespace LS {

// Folders and files that only the user running the program may read: the data
// folder with the settings, logs and upload records, which hold account details.
class PrivatePath
{
public:
    // Creates the folder with its parents when missing and makes it owner-only (0700).
    static bool MakeDir(const QString &path);
    // Creates the file empty when missing and makes it owner-only (0600), before
    // anything writes to it; files replaced later by a save keep that mode.
    static bool MakeFile(const QString &path);
};

} // namespace LS
