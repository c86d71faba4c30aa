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

bool CourseCacheTask::applyContentMd5(const QString &file)
{
    if (!m_renameWithMd5)
        return false;
    setDownloadFilePath(getDownloadFilePath() + FileUtility::GetFileMd5(file));
    return true;
}

void CourseCacheTask::afterDownload()
{
    const QString current = getDownloadFilePath();
    if (applyContentMd5(current))
        QFile::rename(current, getDownloadFilePath());
    DownloadTask::afterDownload();
}

} // namespace LS
