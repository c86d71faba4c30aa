#include "InstanceMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSharedMemory>

#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// How many times a mark's key files get new inodes before creating it gives up.
constexpr int kKeyRenewals = 8;

// Gives the key file at path a new inode, and so the mark or its lock a new key: the file is
// empty, as Qt makes it. The inode given up stays open in given so that no later renewal of
// this call gets it back. Only a file of our own can be replaced in a shared temporary folder.
bool RenewKeyFile(const QString &path, std::vector<int> &given)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray fresh = name + ".XXXXXX";
    const int made = mkstemp(fresh.data());
    if (made == -1)
        return false;
    fchmod(made, 0640);
    close(made);
    const int old = open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (rename(fresh.constData(), name.constData()) != 0) {
        unlink(fresh.constData());
        if (old != -1)
            close(old);
        return false;
    }
    if (old != -1)
        given.push_back(old);
    return true;
}

// The key files of memory's mark and of the lock Qt takes around it, both named after the key.
bool RenewKeyFiles(const QSharedMemory &memory, std::vector<int> &given)
{
    const QString markFile = memory.nativeKey();
    const QLatin1String markPrefix("qipc_sharedmemory_");
    const QFileInfo mark(markFile);
    if (!mark.fileName().startsWith(markPrefix))
        return false;
    const QString lockFile = mark.dir().filePath(QLatin1String("qipc_systemsem_") +
                                                 mark.fileName().mid(markPrefix.size()));
    return RenewKeyFile(markFile, given) && RenewKeyFile(lockFile, given);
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
    std::vector<int> given;
    const auto release = qScopeGuard([&given] {
        for (const int inode : given)
            close(inode);
    });
    for (int renewals = 0;; ++renewals) {
        if (memory.create(1, QSharedMemory::ReadWrite))
            return true;
        // A taken key keeps its key file, so the segment behind it can be attached.
        if (memory.error() == QSharedMemory::AlreadyExists &&
            memory.attach(QSharedMemory::ReadWrite)) {
            return AttachmentCount(memory) == 1;
        }
        // Refused: the key is another user's. Keys are made from the key files' inodes, and a
        // file deleted while its program was killed leaves the segment or lock behind, which
        // only its owner can remove; a key file of ours that gets such an inode again takes a
        // new one.
        if (memory.error() != QSharedMemory::PermissionDenied || renewals == kKeyRenewals ||
            !RenewKeyFiles(memory, given)) {
            return false;
        }
    }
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
