#include "CourseCompressedCacheTask.h"

#include "UncompressZipTask.h"

#include "Base/DebugUtility.h"
#include "Base/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace LS {
namespace {

// Removes a left-over file or folder, hidden entries included; a link is removed, never
// followed.
void RemoveTemporary(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

} // namespace

CourseCompressedCacheTask::CourseCompressedCacheTask(const CoursewareCacheNecessaryInfo &entry,
                                                     QObject *parent)
    : CourseCacheTask(entry, parent)
    , m_zipPath(entry.cachedPath() + QStringLiteral(".zip") + kTmpSuffix)
    , m_unpackPath(entry.cachedPath() + kTmpSuffix)
{
}

void CourseCompressedCacheTask::preDownload()
{
    // What an attempt stopped mid-unpack left behind (the process killed, say) would
    // otherwise stand in this one's way.
    RemoveTemporary(m_unpackPath);
    RemoveTemporary(m_zipPath);
    CourseCacheTask::preDownload();
}

void CourseCompressedCacheTask::afterDownload()
{
    applyContentMd5(m_zipPath);
    uncompress();
    // The end signal follows the unpacking, so the task stays registered meanwhile.
}

void CourseCompressedCacheTask::uncompress()
{
    // Unpacked next to its own entry, so two packages of the same name never share
    // a folder while they are unpacked.
    RemoveTemporary(m_unpackPath);
    QDir().mkpath(m_unpackPath);

    auto *task = new UncompressZipTask(m_zipPath, m_unpackPath);
    connect(task, &UncompressZipTask::taskFinished, this,
            &CourseCompressedCacheTask::onUncompressFinished);
    connect(task, &UncompressZipTask::taskFailed, this,
            &CourseCompressedCacheTask::onUncompressFailed);
    QThreadPool::globalInstance()->start(task);
}

void CourseCompressedCacheTask::onUncompressFinished()
{
    const QString path = getDownloadFilePath();
    QFile::remove(m_zipPath);
    if (QFile::exists(path))
        QFile::remove(path);
    if (!QDir().rename(m_unpackPath, path)) {
        qLogAssert(false, QStringLiteral("rename dir failed"));
        FileUtility::CopyDirectoryFiles(m_unpackPath, path, true);
    }
    markEnded();
    emit finished(path);
}

void CourseCompressedCacheTask::onUncompressFailed()
{
    const QString path = getDownloadFilePath();
    RemoveTemporary(m_unpackPath);
    QFile::remove(m_zipPath);
    markEnded();
    emit taskNetError(path, -1, QString());
}

} // namespace LS
