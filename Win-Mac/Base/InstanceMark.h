#pragma once

#include <QtGlobal>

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
    // Attaches to the mark of memory's key. A mark nobody else holds any more is
    // removed and false is returned, as for a missing one.
    static bool AttachLive(QSharedMemory &memory);
    // True when the peer of a connected local socket runs as the same user.
    static bool IsPeerSameUser(const QLocalSocket &socket);
};

} // namespace LS
