#include "FileUtility.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LS {

bool FileUtility::CopyFileToPath(QString source, QString target, bool overwrite)
{
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (source == target)
        return true;
    if (!QFile::exists(source))
        return false;

    // The old target stays aside until the copy has succeeded.
    const QString backup = target + QLatin1Char('.')
                           + QString::number(QDateTime::currentSecsSinceEpoch());
    if (overwrite && QFile::exists(target))
        QFile::rename(target, backup);

    if (QFile::copy(source, target)) {
        if (QFile::exists(backup))
            QFile::remove(backup);
        return true;
    }
    if (QFile::exists(backup))
        QFile::rename(backup, target);
    return false;
}

bool FileUtility::CopyDirectoryFiles(const QString &sourceDir, const QString &targetDir, bool overwrite)
{
    const QDir source(sourceDir);
    QDir target(targetDir);
    if (!target.exists() && !target.mkdir(target.absolutePath()))
        return false;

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
        } else if (!CopyFileToPath(entry.absoluteFilePath(), target.absoluteFilePath(entry.fileName()),
                                   overwrite)) {
            return false;
        }
    }
    return true;
}

bool FileUtility::UpdateFile(QString source, QString target)
{
    if (!QFile::exists(source))
        return false;
    return CopyDirectoryFiles(source, target, true);
}

bool FileUtility::DeleteDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir dir(path);
    if (!dir.exists())
        return true;

    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Drives
                                                    | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile())
            QFile::remove(entry.absoluteFilePath());
        else if (entry.isSymLink())
            QFile::remove(entry.absoluteFilePath()); // never follow a link out of the tree
        else
            DeleteDir(entry.absoluteFilePath());
    }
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
    if (info.isDir())
        return true;
    return GetFileMd5(path) == md5;
}

QString FileUtility::GetFileUrlMd5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

bool FileUtility::CreateDir(const QString &path)
{
    QDir dir(path);
    if (dir.exists())
        return true;
    return dir.mkpath(dir.absolutePath());
}

} // namespace LS
