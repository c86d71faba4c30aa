/*
 * Resolves one courseware to a path in the local cache. Its name and URL become the cache entry,
 * which is looked up first; if nothing is found, a download task runs when automatic download is
 * on. A found or downloaded path is announced by cacheDownloadFinished, and failures end in
 * miss(). The entry is shared by these steps, so retarget() has to set it before a lookup or
 * download.
 */
#include "CoursewareCacheSolver.h"

#include "CoursewareInfo.h"

#include "Http/Course/CourseResponse.h"
#include "Http/Download/Manager/GlobalDownloadManager.h"
#include "MainWindow/Schedule/Cache/CourseCacheTask.h"
#include "MainWindow/Schedule/Cache/CoursewareCacheTaskFactory.h"

#include "Base/DebugUtility.h"
#include "Base/FileUtility.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LS {
namespace {

QString DownloadUrlOf(const CoursewareInfo &courseware)
{
    // A PPT is fetched as its package and a Word file in its converted form; other types,
    // CW_UNKNOWN included, use the original URL.
    switch (courseware.cw_type) {
    case CW_PPT:
        return courseware.cw_package_url;
    case CW_WORD:
        return courseware.cw_conv_url;
    default:
        return courseware.cw_ori_url;
    }
}

} // namespace

CoursewareCacheSolver::CoursewareCacheSolver(const CoursewareInfo *courseware, QObject *parent)
    : QObject(parent)
{
    retarget(courseware);
}

CoursewareCacheSolver::~CoursewareCacheSolver()
{
    if (m_task)
        m_task->stopReply();
}

void CoursewareCacheSolver::retarget(const CoursewareInfo *courseware)
{
    m_courseware = courseware;
    if (!courseware) {
        m_entry.reset(QString(), QString());
        return;
    }
    // Keeps the last path component alone: "unit1/lesson.ppt" gives "lesson.ppt", so directories
    // in the name do not reach the entry.
    const QString name = QFileInfo(courseware->cw_name).fileName();
    m_entry.reset(name, DownloadTask::encodedUrl(DownloadUrlOf(*courseware)));
}

void CoursewareCacheSolver::onCoursewareUpdated(const CoursewareInfo *courseware)
{
    retarget(courseware);
    fetchCache();
}

void CoursewareCacheSolver::fetchCache()
{
    if (!m_entry.checkCached()) {
        startDownloadIfAuto();
        return;
    }
    // checkDownloadResult() reports the miss itself, so a rejected package needs no else branch
    // here, and it is not downloaded again.
    if (checkDownloadResult(m_entry.cachedPath()))
        emit cacheDownloadFinished(m_entry.cachedPath());
}

bool CoursewareCacheSolver::checkDownloadResult(const QString &path)
{
    if (m_entry.isCompressionTask() && !checkUncompressedTree(path)) {
        miss(UncompressedTreeInvalid);
        return false;
    }
    return true;
}

void CoursewareCacheSolver::startDownloadIfAuto()
{
    if (!m_autoDownload) {
        miss(AutoDownloadOff);
        return;
    }
    startDownload();
}

void CoursewareCacheSolver::startDownload()
{
    // Sent before the task exists, so a task that cannot be created or queued shows up as
    // downloadStart followed by cacheMiss.
    emit downloadStart();
    m_task = CoursewareCacheTaskFactory().createSharedTask(m_entry);
    if (!m_task || !GlobalDownloadManager::getInstance()->addDownloadTask(m_task)) {
        m_task.reset();
        miss(TaskNotStarted);
        return;
    }
    if (m_entry.md5().isEmpty())
        m_task->setRenameWithLocalFileMd5();
    // Connected before run(), so that a signal emitted while the task starts is not lost.
    connect(m_task.data(), &DownloadTask::taskNetError, this,
            &CoursewareCacheSolver::onDownloadNetError);
    connect(m_task.data(), &DownloadTask::progressChanged, this,
            &CoursewareCacheSolver::downloadProgressChanged);
    connect(m_task.data(), &DownloadTask::finished, this, &CoursewareCacheSolver::onTaskFinished);
    m_task->run();
}

void CoursewareCacheSolver::onTaskFinished(QString filePath)
{
    if (!m_entry.checkCached()) {
        miss(NotCachedAfterDownload);
        qLogAssert(false, QStringLiteral("CoursewareCacheSolver::onTaskFinished error"));
        return;
    }
    if (checkDownloadResult(filePath))
        emit cacheDownloadFinished(filePath);
}

void CoursewareCacheSolver::onDownloadNetError()
{
    miss(DownloadFailed);
    m_task.reset();
}

void CoursewareCacheSolver::slotFetchMd5Done(QSharedPointer<FetchCoursewareMd5Response> resp)
{
    if (m_entry.md5().isEmpty() || !resp || resp->code != 0) {
        miss(FetchMd5Failed);
        return;
    }
    if (!m_entry.checkValid()) {
        miss(InvalidEntry);
        return;
    }
    if (m_entry.checkCached()) {
        checkMd5OnDownloadFinished(m_entry.cachedPath());
        return;
    }
    startDownloadIfAuto();
}

void CoursewareCacheSolver::slotFetchMd5NetError()
{
    miss(FetchMd5Failed);
}

void CoursewareCacheSolver::checkMd5OnDownloadFinished(QString filePath)
{
    if (m_entry.md5().isEmpty() || !m_md5Check ||
        FileUtility::CheckFileMd5(filePath, m_entry.md5())) {
        emit cacheDownloadFinished(filePath);
    } else {
        QFile::remove(m_entry.cachedPath());
        miss(Md5Mismatched);
    }
    m_task.reset();
}

// Goes down into subfolders and stops at the first empty file: a tree with a 0-byte a/b.js fails,
// while an empty subfolder passes because its loop finds nothing to reject.
bool CoursewareCacheSolver::checkUncompressedTree(const QString &dir)
{
    const QFileInfo info(dir);
    if (!info.exists() || !info.isDir())
        return false;
    // NoDotAndDotDot keeps the recursion from re-entering the same folder or climbing to its
    // parent. Hidden entries are not listed, so they cannot fail the check.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            if (!checkUncompressedTree(entry.filePath()))
                return false;
        } else if (entry.size() < 1) {
            return false;
        }
    }
    return true;
}

// The reason goes into the log as its number, such as 5 for Md5Mismatched; listeners of
// cacheMiss() are not told it.
void CoursewareCacheSolver::miss(CacheMissReason reason)
{
    qInfo().noquote() << "cache miss when" << int(reason);
    emit cacheMiss();
}

} // namespace LS
