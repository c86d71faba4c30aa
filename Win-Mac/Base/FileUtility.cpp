/*
 * Copies, replaces, deletes and hashes files and folders. UpdateFile lays one tree over another as
 * a unit: TreeUpdate records each change as a step, SyncToDisk flushes the result, and only then
 * does commit drop the old files; if either stage fails, TreeUpdate's destructor undoes the steps.
 * CopyDirectoryFiles has no such undo and leaves what it copied before a failure.
 * WriteFileUnsynced leaves the flushing to its caller.
 */
#include "FileUtility.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace LS {
namespace {

// A file or a folder moved aside: a folder needs its whole tree removed.
bool RemoveBackup(const QString &path)
{
    // isDir() is also true for a link to a folder. Without the link test, removeRecursively would
    // empty the folder the link points to.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

bool CopyData(const QString &source, QIODevice *out)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    char block[64 * 1024];
    qint64 read = 0;
    while ((read = in.read(block, sizeof(block))) > 0) {
        if (out->write(block, read) != read)
            return false;
    }
    // read() gives 0 at the end and -1 on an error, so a source that breaks off halfway counts as
    // a failure, not as a short copy.
    return read == 0;
}

QString BackupName(const QString &target)
{
    const QString base =
        target + QLatin1Char('.') + QString::number(QDateTime::currentSecsSinceEpoch());
    QString name = base;
    // The stamp has whole seconds only, so names can clash: if a.txt.100 is taken, a.txt.100.1 is
    // tried next. exists() is false for a dangling link, hence the second test.
    for (int n = 1; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++n)
        name = base + QLatin1Char('.') + QString::number(n);
    return name;
}

// Copies a tree over another as one step: every file replaced is kept aside until the whole
// tree is in place, and a failure anywhere puts the target back as it was.
class TreeUpdate
{
public:
    ~TreeUpdate()
    {
        if (!m_committed)
            rollBack();
    }

    bool copyTree(const QString &sourceDir, const QString &targetDir)
    {
        const QFileInfo target(targetDir);
        if (!target.isDir()) {
            if (target.exists() || target.isSymLink()) {
                qCritical() << "cannot place the folder" << targetDir << "over a file";
                return false;
            }
            // mkdir makes one level only, so the parent of the topmost target must already exist;
            // deeper folders are made on the way down.
            if (!QDir().mkdir(targetDir)) {
                qCritical() << "cannot create" << targetDir;
                return false;
            }
            // Recorded only for a folder made here, so a rollback leaves older folders alone.
            m_steps.append({targetDir, QString(), true});
        }
        // Hidden entries are files of the tree like any other.
        const QFileInfoList entries =
            QDir(sourceDir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.isDir() && entry.isSymLink()) {
                // A link to a folder may point back up the tree; its target is not ours to copy.
                qWarning() << "skipping linked folder" << entry.filePath();
                continue;
            }
            const QString destination = QDir(targetDir).filePath(entry.fileName());
            const bool ok = entry.isDir() ? copyTree(entry.filePath(), destination)
                                          : copyFile(entry.absoluteFilePath(), destination);
            if (!ok)
                return false;
        }
        return true;
    }

    // The replaced files and folders go only now; a failure here leaves the new tree whole.
    void commit()
    {
        m_committed = true;
        for (const Step &step : qAsConst(m_steps)) {
            if (!step.backup.isEmpty() && !RemoveBackup(step.backup))
                qWarning() << "cannot remove the replaced" << step.backup;
        }
    }

private:
    struct Step
    {
        QString target;
        QString backup; // empty when nothing was there before
        bool createdFolder;
    };

    bool copyFile(const QString &source, const QString &target)
    {
        const QFileInfo existing(target);
        QString backup;
        if (existing.exists() || existing.isSymLink()) {
            backup = BackupName(target);
            // Whatever holds the name is moved: a link itself rather than the file it points to,
            // or a folder with all its contents.
            if (!QFile::rename(target, backup)) {
                qCritical() << "cannot move aside" << target;
                return false;
            }
        }
        // Recorded before the write, so that a failed copy still gets its backup renamed back.
        m_steps.append({target, backup, false});
        // Not QFile::copy, which syncs every file: the whole tree is synced once.
        const auto copy = [&source](QIODevice *out) { return out && CopyData(source, out); };
        if (FileUtility::WriteFileUnsynced(target, QFile::permissions(source), copy))
            return true;
        qCritical() << "cannot copy" << source << "to" << target;
        return false;
    }

    void rollBack()
    {
        // Runs backwards so that a folder is empty when rmdir reaches it: steps for a new folder a
        // and then a/b.txt are undone as a/b.txt, then a.
        for (int i = m_steps.size() - 1; i >= 0; --i) {
            const Step &step = m_steps.at(i);
            if (step.createdFolder) {
                QDir().rmdir(step.target);
                continue;
            }
            // QFile::rename does not replace an existing file, so the new one must go first. If
            // none was written, remove() just fails.
            QFile::remove(step.target);
            if (!step.backup.isEmpty() && !QFile::rename(step.backup, step.target))
                qCritical() << "cannot put back" << step.target << "from" << step.backup;
        }
    }

    QVector<Step> m_steps;
    bool m_committed = false;
};

} // namespace

// QFile::copy never replaces a file, so without overwrite an existing target makes the call fail.
// With it, the old file is renamed first and put back if the copy fails. Equal paths succeed
// before the source is even looked for.
bool FileUtility::CopyFileToPath(QString source, QString target, bool overwrite)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source == target)
        return true;
    if (!QFile::exists(source))
        return false;

    // The old target stays aside until the copy has succeeded.
    const QString backup =
        target + QLatin1Char('.') + QString::number(QDateTime::currentSecsSinceEpoch());
    if (overwrite && QFile::exists(target))
        QFile::rename(target, backup);

    if (QFile::copy(source, target)) {
        if (QFile::exists(backup))
            RemoveBackup(backup);
        return true;
    }
    if (QFile::exists(backup))
        QFile::rename(backup, target);
    return false;
}

bool FileUtility::CopyDirectoryFiles(const QString &sourceDir,
                                     const QString &targetDir,
                                     bool overwrite)
{
    const QDir source(sourceDir);
    QDir target(targetDir);
    if (!target.exists() && !target.mkdir(target.absolutePath()))
        return false;

    // The default listing includes . and .. but no hidden entries, so unlike TreeUpdate this copy
    // passes hidden files by.
    const QFileInfoList entries = source.entryInfoList();
    for (const QFileInfo &entry : entries) {
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        const QString destination = target.filePath(entry.fileName());
        if (entry.isDir() && entry.isSymLink()) {
            // A link to a folder may point back up the tree; its target is not ours to copy.
            qWarning() << "skipping linked folder" << entry.filePath();
            continue;
        }
        if (entry.isDir()) {
            if (!CopyDirectoryFiles(entry.filePath(), destination, overwrite))
                return false;
        } else if (!CopyFileToPath(entry.absoluteFilePath(),
                                   target.absoluteFilePath(entry.fileName()), overwrite)) {
            return false;
        }
    }
    return true;
}

bool FileUtility::UpdateFile(QString source, QString target)
{
    if (!QFile::exists(source))
        return false;
    // An update is applied whole or not at all: a half-copied patch would leave a client made
    // of two versions.
    TreeUpdate update;
    // The replaced files go only once the new ones are on the disk.
    if (!update.copyTree(source, target) || !SyncToDisk(target))
        return false;
    // From here there is no way back: the backups are deleted and the destructor no longer
    // restores anything.
    update.commit();
    return true;
}

bool FileUtility::DeleteDir(const QString &path)
{
    // Refused because QDir takes an empty path for the current folder.
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;

    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile())
            QFile::remove(entry.absoluteFilePath());
        else if (entry.isSymLink())
            QFile::remove(entry.absoluteFilePath()); // never follow a link out of the tree
        else
            DeleteDir(entry.absoluteFilePath());
    }
    // Failed removals above are not checked one by one; whatever is left makes rmdir fail, and
    // that is the result.
    return dir.rmdir(dir.absolutePath());
}

QString FileUtility::GetFileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical() << "get file md5 failed because file cannot open";
        return QString();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    char block[4096];
    qint64 read = 0;
    while ((read = file.read(block, sizeof(block))) > 0)
        hash.addData(block, int(read));
    return QString::fromLatin1(hash.result().toHex());
}

bool FileUtility::CheckFileMd5(const QString &path, const QString &md5)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // A folder passes on its existence alone, without hashing.
    if (info.isDir())
        return true;
    // The comparison is case-sensitive and GetFileMd5 returns lower-case hex, so md5 has to be
    // lower case to match.
    return GetFileMd5(path) == md5;
}

QString FileUtility::GetFileUrlMd5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

bool FileUtility::WriteFileUnsynced(const QString &target,
                                    QFileDevice::Permissions permissions,
                                    const std::function<bool(QIODevice *)> &write)
{
    // Made beside the target so that the rename stays on one file system and replaces the target
    // in one step; a reader sees the old file or the new one, not half of either.
    QTemporaryFile file(target + QStringLiteral(".XXXXXX"));
    const bool opened = file.open();
    if (!opened)
        qCritical() << "cannot write" << target;
    // The callback runs even when the file could not be opened, and then gets nullptr, which it
    // must handle; the result is false in that case whatever it returns.
    if (!write(opened ? &file : nullptr) || !opened)
        return false;
    // Closing flushes buffered bytes, so a full disk may show only in error() afterwards. On any
    // failure below, the temporary file deletes itself.
    file.close();
    if (file.error() != QFileDevice::NoError || !file.setPermissions(permissions) ||
        std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        qCritical() << "cannot write" << target;
        return false;
    }
    file.setAutoRemove(false);
    return true;
}

bool FileUtility::SyncToDisk(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        qCritical() << "cannot sync" << path << strerror(errno);
        return false;
    }
    // syncfs flushes the whole file system that holds path, so one call does for a copied tree
    // what would otherwise take a sync per file.
    const bool synced = ::syncfs(fd) == 0;
    // Kept before close(), which may change errno.
    const int error = errno;
    ::close(fd);
    if (!synced)
        qCritical() << "cannot sync" << path << strerror(error);
    return synced;
}

bool FileUtility::CreateDir(const QString &path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    return dir.mkpath(dir.absolutePath());
}

} // namespace LS
