#include "CourseCacheTask.h"

#include "Base/DebugUtility.h"
#include "Base/FileUtility.h"

#include <QFile>

namespace LS {

CourseCacheTask::CourseCacheTask(const CoursewareCacheNecessaryInfo &entry, QObject *)
    : DownloadTask(entry.cachedPath(), entry.url(), nullptr), m_entry(entry)
{
    qLogAssert(entry.checkValid(), QStringLiteral("CourseCacheTask: invalid task be created"));
}

void CourseCacheTask::renameWithMd5()
{
    if (!m_renameWithMd5)
        return;
    const QString current = getDownloadFilePath();
    const QString renamed = current + FileUtility::GetFileMd5(current);
    setDownloadFilePath(renamed);
    QFile::rename(current, renamed);
}

void CourseCacheTask::afterDownload()
{
    renameWithMd5();
    DownloadTask::afterDownload();
}

} // namespace LS
