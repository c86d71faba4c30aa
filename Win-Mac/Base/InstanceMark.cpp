#include "InstanceMark.h"

#include <QFile>
#include <QLocalSocket>
#include <QSharedMemory>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <unistd.h>

namespace LS {
namespace {

// Number of processes attached to the segment behind memory's key, -1 if unknown.
int AttachmentCount(const QSharedMemory &memory)
{
    const key_t key = ftok(QFile::encodeName(memory.nativeKey()).constData(), 'Q');
    if (key == -1)
        return -1;
    const int id = shmget(key, 0, 0400);
    if (id == -1)
        return -1;
    struct shmid_ds info = {};
    if (shmctl(id, IPC_STAT, &info) != 0)
        return -1;
    return int(info.shm_nattch);
}

} // namespace

QString InstanceMark::UserKey(const QString &id)
{
    return id + QLatin1Char('_') + QString::number(geteuid());
}

bool InstanceMark::AttachLive(QSharedMemory &memory)
{
    if (!memory.attach(QSharedMemory::ReadWrite))
        return false;
    if (AttachmentCount(memory) != 1)
        return true;
    // Only we hold it: its owner died without detaching. Detaching the last
    // attachment removes the segment.
    memory.detach();
    return false;
}

bool InstanceMark::Create(QSharedMemory &memory)
{
    if (memory.create(1, QSharedMemory::ReadWrite))
        return true;
    // A taken key keeps its key file, so the segment behind it can be attached.
    if (memory.error() != QSharedMemory::AlreadyExists || !memory.attach(QSharedMemory::ReadWrite))
        return false;
    return AttachmentCount(memory) == 1;
}

bool InstanceMark::Hold(QSharedMemory &memory)
{
    // Create leaves a live mark attached that it found in its way.
    if (!AttachLive(memory))
        Create(memory);
    return memory.isAttached();
}

bool InstanceMark::IsPeerSameUser(const QLocalSocket &socket)
{
    struct ucred cred = {};
    socklen_t length = sizeof(cred);
    if (getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return false;
    return cred.uid == geteuid();
}

} // namespace LS
