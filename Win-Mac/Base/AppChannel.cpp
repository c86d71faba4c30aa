/*
 * Sends text to another running program through a local socket whose name comes from the same key
 * as that program's shared memory mark. SendAppMsg checks the mark first, so no connection is
 * tried when the program is not running.
 */
#include "AppChannel.h"

#include "InstanceMark.h"

#include <QDebug>
#include <QLocalSocket>
#include <QSharedMemory>

namespace LS {

namespace {
constexpr int kWaitMs = 1000;
}

bool AppChannel::IsAppRunning(const QString &id)
{
    QSharedMemory memory(InstanceMark::UserKey(id));
    if (!InstanceMark::AttachLive(memory))
        return false;
    memory.detach();
    return true;
}

bool AppChannel::SendAppMsg(const QString &id, const QString &message)
{
    if (!IsAppRunning(id))
        return false;
    return WriteMessage(id, message);
}

bool AppChannel::WriteMessage(const QString &id, const QString &message)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceMark::UserKey(id), QIODevice::WriteOnly);
    if (!socket.waitForConnected(kWaitMs)) {
        qCritical() << "connect to" << id << "failed:" << socket.errorString();
        return false;
    }
    socket.write(message.toUtf8());
    // Connecting and writing each block for up to 1000 ms. Success means the bytes were written,
    // not that the receiver acted on them.
    if (!socket.waitForBytesWritten(kWaitMs)) {
        qCritical() << "send to" << id << "failed:" << socket.errorString();
        return false;
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace LS
