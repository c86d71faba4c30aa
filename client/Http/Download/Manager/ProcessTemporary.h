#pragma once

#include <QString>

namespace LS {

// Names for what one process writes before it takes its final place (a download, an unpacked
// package): "<path>.<owner>-<pid>-<n>.tmp". Several clients of one user may work on the same
// path at once, each under names of its own. The owner stands for the host and the PID
// namespace, since a pid means something only there: a client on another machine sharing the
// folder, or in a container, has pids this one cannot see.
class ProcessTemporary
{
public:
    // A file or folder unpacked this long ago (by the time stamp) belongs to no live work: a
    // download writes its file at least every 10 s or fails, and an unpacking takes minutes at
    // most. Only so are the names of unknown owners ever removed.
    static constexpr qint64 kUnknownOwnerAgeSecs = 24 * 3600;

    // A name beside path that no other process and no other call of this process uses.
    static QString newPath(const QString &path);
    // Eight hexadecimal digits for this host and PID namespace.
    static QString ownerTag();

    // Removes one temporary: a folder with what it holds; a link is removed, never followed.
    static void remove(const QString &path);
    // Removes the temporaries of path whose process has ended (or that are older than any work
    // takes); those of processes that still run, or that this one cannot see, stay theirs.
    static void removeOrphans(const QString &path);
    // The same for every temporary in folder.
    static void removeOrphansIn(const QString &folder);
};

} // namespace LS
