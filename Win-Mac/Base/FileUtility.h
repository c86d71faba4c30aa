#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

QT_BEGIN_NAMESPACE
class QIODevice;
QT_END_NAMESPACE

namespace LS {

// Static file helpers shared by the caches, the cloud drive and the updater.
class FileUtility
{
public:
    static bool CopyFileToPath(QString source, QString target, bool overwrite);
    static bool CopyDirectoryFiles(const QString &sourceDir, const QString &targetDir, bool overwrite);
    static bool UpdateFile(QString source, QString target);
    static bool DeleteDir(const QString &path);
    static QString GetFileMd5(const QString &path);
    static bool CheckFileMd5(const QString &path, const QString &md5);
    static QString GetFileUrlMd5(const QByteArray &data);
    static bool CreateDir(const QString &path);
    // Writes `target` under a temporary name beside it and puts it in place, with
    // `permissions`, only when `write` succeeded; no trace is left otherwise. `write` is called
    // once, with null when the file could not be created. Not synced: many files written so
    // share one SyncToDisk.
    static bool WriteFileUnsynced(const QString &target,
                                  QFileDevice::Permissions permissions,
                                  const std::function<bool(QIODevice *)> &write);
    // Puts everything written so far to the file system holding `path` on the disk.
    static bool SyncToDisk(const QString &path);
};

} // namespace LS
