#include "CourseCompressedCacheTask.h"

#include "UncompressZipTask.h"

#include "Http/Download/Manager/ProcessTemporary.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace LS {

CourseCompressedCacheTask::CourseCompressedCacheTask(const CoursewareCacheNecessaryInfo &entry,
                                                     QObject *parent)
    : CourseCacheTask(entry, parent)
    , m_zipPath(ProcessTemporary::newPath(entry.cachedPath()))
    , m_unpackPath(ProcessTemporary::newPath(entry.cachedPath()))
{
}

void CourseCompressedCacheTask::preDownload()
{
    // What an earlier attempt of this task left (a stop while it unpacked).
    ProcessTemporary::remove(m_unpackPath);
    ProcessTemporary::remove(m_zipPath);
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
    // Unpacked under a name of this task's own, so nothing else writes into the folder.
    ProcessTemporary::remove(m_unpackPath);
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
    QFile::remove(m_zipPath);
    if (!putUnpackedInPlace()) {
        onUncompressFailed();
        return;
    }
    markEnded();
    const QString path = getDownloadFilePath();
    emit finished(path);
}

bool CourseCompressedCacheTask::putUnpackedInPlace()
{
    const QString path = getDownloadFilePath();
    // Only a whole tree is ever renamed to the entry's name, so a folder found there is a
    // whole entry (another client of the user put it there meanwhile): it is used as it is.
    if (isWholeEntry(path)) {
        ProcessTemporary::remove(m_unpackPath);
        return true;
    }
    ProcessTemporary::remove(path); // a file or link of another form
    if (rename(m_unpackPath, path))
        return true;
    // Lost to another client between the look and the rename.
    if (isWholeEntry(path)) {
        ProcessTemporary::remove(m_unpackPath);
        return true;
    }
    qWarning() << "unpacked package not put in place:" << path;
    return false;
}

bool CourseCompressedCacheTask::isWholeEntry(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

void CourseCompressedCacheTask::onUncompressFailed()
{
    const QString path = getDownloadFilePath();
    ProcessTemporary::remove(m_unpackPath);
    QFile::remove(m_zipPath);
    markEnded();
    emit taskNetError(path, -1, QString());
}

} // namespace LS
