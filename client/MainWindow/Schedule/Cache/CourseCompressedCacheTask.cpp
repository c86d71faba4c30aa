#include "CourseCompressedCacheTask.h"

#include "UncompressZipTask.h"

#include "Base/DebugUtility.h"
#include "Base/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

namespace LS {

void CourseCompressedCacheTask::afterDownload()
{
    renameWithMd5();
    uncompress();
    // The end signal follows the unpacking, so the task stays registered meanwhile.
}

void CourseCompressedCacheTask::uncompress()
{
    // Unpacked next to its own entry, so two packages of the same name never share
    // a folder while they are unpacked.
    const QString dir = uncompressTmpPath();
    if (QFileInfo::exists(dir))
        FileUtility::DeleteDir(dir);
    QDir().mkpath(dir);

    auto *task = new UncompressZipTask(getZipFilePath(), dir);
    connect(task, &UncompressZipTask::taskFinished, this,
            &CourseCompressedCacheTask::onUncompressFinished);
    connect(task, &UncompressZipTask::taskFailed, this,
            &CourseCompressedCacheTask::onUncompressFailed);
    QThreadPool::globalInstance()->start(task);
}

void CourseCompressedCacheTask::onUncompressFinished()
{
    const QString path = getDownloadFilePath();
    const QString dir = uncompressTmpPath();
    if (QFile::exists(path))
        QFile::remove(path);
    if (!QDir().rename(dir, path)) {
        qLogAssert(false, QStringLiteral("rename dir failed"));
        FileUtility::CopyDirectoryFiles(dir, path, true);
    }
    markEnded();
    emit finished(path);
}

void CourseCompressedCacheTask::onUncompressFailed()
{
    const QString path = getDownloadFilePath();
    FileUtility::DeleteDir(uncompressTmpPath());
    QFile::remove(path);
    markEnded();
    emit taskNetError(path, -1, QString());
}

} // namespace LS
