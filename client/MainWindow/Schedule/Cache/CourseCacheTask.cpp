/*
 * Downloads one cache entry through the base class, sweeping the entry's folder of ended clients'
 * leftovers beforehand and, with the rename flag on, appending the content's MD5 to the file's
 * name afterwards.
 */
#include "CourseCacheTask.h"

#include "Base/DebugUtility.h"
#include "Base/FileUtility.h"
#include "Http/Download/Manager/ProcessTemporary.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace LS {

CourseCacheTask::CourseCacheTask(const CoursewareCacheNecessaryInfo &entry, QObject *)
    : DownloadTask(entry.cachedPath(), entry.url(), nullptr), m_entry(entry)
{
    qLogAssert(entry.checkValid(), QStringLiteral("CourseCacheTask: invalid task be created"));
}

bool CourseCacheTask::applyContentMd5(const QString &file)
{
    if (!m_renameWithMd5)
        return false;
    setDownloadFilePath(getDownloadFilePath() + FileUtility::GetFileMd5(file));
    return true;
}

void CourseCacheTask::preDownload()
{
    // Once a process for each cache folder: what ended clients left there, also beside
    // entries that nobody fetches again.
    static QSet<QString> swept;
    const QString folder = QFileInfo(getDownloadFilePath()).absolutePath();
    if (!swept.contains(folder)) {
        swept.insert(folder);
        ProcessTemporary::removeOrphansIn(folder);
    }
    DownloadTask::preDownload();
}

void CourseCacheTask::afterDownload()
{
    // Kept from before applyContentMd5, which switches the task to the new path: the rename needs
    // both names, and the base class then runs with the new one.
    const QString current = getDownloadFilePath();
    if (applyContentMd5(current))
        QFile::rename(current, getDownloadFilePath());
    DownloadTask::afterDownload();
}

} // namespace LS
