#pragma once

#include <QString>

QT_BEGIN_NAMESPACE
class QLocalSocket;
class QSharedMemory;
QT_END_NAMESPACE

namespace LS {

// The single-instance mark is a shared-memory segment. On this platform a segment
// outlives a process that was killed, so a mark only counts while some process
// other than the caller is still attached to it.
class InstanceMark
{
public:
    // The key of program id's mark and the name of its local socket for the user running this
    // process. Segments and sockets are seen machine-wide and only their owner may use them:
    // each user's programs mark themselves and meet apart from every other user's.
    static QString UserKey(const QString &id);
    // Attaches to the mark of memory's key. A mark nobody else holds any more is
    // removed and false is returned, as for a missing one.
    static bool AttachLive(QSharedMemory &memory);
    // Creates the mark of memory's key and attaches to it. The key can be taken
    // although its key file was missing: by an instance that created it a moment
    // ago, or by the leftover of a killed owner whose key file was deleted, the key
    // coming back with a new file on the same inode. A leftover nobody else holds
    // becomes the mark; a live mark is left attached and false returned, as on failure. A key
    // that another user's leftover holds is moved: the key files get new inodes.
    static bool Create(QSharedMemory &memory);
    // Holds the mark of memory's key for as long as memory stays attached, whether another
    // process holds it too or not: a program that marks itself as running and takes no
    // messages. False when the mark can be neither found nor made.
    static bool Hold(QSharedMemory &memory);
    // True when the peer of a connected local socket runs as the same user.
    static bool IsPeerSameUser(const QLocalSocket &socket);
};

} // namespace LS
