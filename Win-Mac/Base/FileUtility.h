#pragma once

#include <QByteArray>
#include <QString>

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
};

} // namespace LS
