/*
 * Deletes files and folders from the accounts' cache folders in background threads. The age check
 * runs in the manager's own thread and reads free space and time through replaceable functions;
 * the clear-all task is a separate thread that removes entries whatever their age. Both look for
 * an interruption before each entry, so a stop takes effect between two deletions. Tasks are
 * tracked until their finished signal has been handled, which lets shut-down wait for those
 * already given up.
 */
#include "DiskSpaceManager.h"

#include "GlobalConfig.h"
#include "UserConfig.h"

#include "Base/FileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace LS {

namespace {

DiskSpaceManager::FreeSpaceFunction &FreeSpace()
{
    static DiskSpaceManager::FreeSpaceFunction function = [](const QString &folder) {
        return QStorageInfo(folder).bytesAvailable();
    };
    return function;
}

DiskSpaceManager::ClockFunction &Clock()
{
    static DiskSpaceManager::ClockFunction function = [] { return QDateTime::currentDateTime(); };
    return function;
}

QFileInfoList Entries(const QString &folder)
{
    return QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
}

// A link is removed itself; its target may lie outside the cache.
void DeleteEntry(const QFileInfo &entry)
{
    // isDir() follows links, so a link to a folder would pass for a folder without the second
    // test.
    if (entry.isDir() && !entry.isSymLink())
        FileUtility::DeleteDir(entry.absoluteFilePath());
    else
        QFile::remove(entry.absoluteFilePath());
}

// The file system may not record a birth time; then the last status change stands
// in for it, and the last write after that.
QDateTime CreationTime(const QFileInfo &entry)
{
    QDateTime time = entry.birthTime();
    if (!time.isValid())
        time = entry.metadataChangeTime();
    if (!time.isValid())
        time = entry.lastModified();
    return time;
}

} // namespace

void DiskSpaceManager::ClearCacheTask::run()
{
    const QStringList dirs = DiskSpaceManager::getCacheDirs(false);
    for (const QString &dir : dirs) {
        const QFileInfoList entries = Entries(dir);
        for (const QFileInfo &entry : entries) {
            if (isInterruptionRequested())
                return;
            DeleteEntry(entry);
        }
    }
}

DiskSpaceManager *DiskSpaceManager::GetInstance()
{
    static DiskSpaceManager instance;
    return &instance;
}

DiskSpaceManager::~DiskSpaceManager()
{
    // A QThread must not be destroyed while it still runs.
    StopCheck();
}

void DiskSpaceManager::StartCheck()
{
    if (!isRunning())
        start(QThread::InheritPriority);
}

void DiskSpaceManager::StopCheck()
{
    requestInterruption();
    wait();
    for (ClearCacheTask *task : qAsConst(m_liveTasks)) {
        task->requestInterruption();
        task->wait();
    }
}

void DiskSpaceManager::clearAllCache()
{
    if (m_clearTask)
        return;
    auto task = new ClearCacheTask;
    m_clearTask = task;
    m_liveTasks.insert(task);
    // With the manager as receiver, the handler runs in the manager's thread and not in the
    // task's.
    connect(task, &QThread::finished, this, [this, task] { onClearAllCacheFinished(task); });
    task->start(QThread::InheritPriority);
    emit clearAllCacheStart();
}

void DiskSpaceManager::stopTaskIfRunning()
{
    if (!m_clearTask || !m_clearTask->isRunning())
        return;
    // The task is asked to stop but not waited for. Clearing the pointer lets clearAllCache start
    // a new one at once, while m_liveTasks still holds the old one for StopCheck.
    m_clearTask->requestInterruption();
    m_clearTask = nullptr;
}

void DiskSpaceManager::RemoveCheckDir(const QString &dir)
{
    m_dirs.removeOne(dir);
}

void DiskSpaceManager::onClearAllCacheFinished(ClearCacheTask *task)
{
    m_liveTasks.remove(task);
    task->deleteLater();
    // A task given up earlier may finish after a new one has started; the pointers then differ,
    // and the new task stays the current one.
    if (task == m_clearTask)
        m_clearTask = nullptr;
    emit clearAllCacheFinished();
}

QStringList DiskSpaceManager::getCacheDirs(bool withTemp)
{
    return getCacheDirs(GlobalConfig::GetInstance()->GetDataCacheDir(), withTemp);
}

QStringList DiskSpaceManager::getCacheDirs(const QString &dataCacheDir, bool withTemp)
{
    QStringList dirs;
    const QDir root(dataCacheDir);
    // QDir takes an empty path for the current folder, so without the first test the working
    // folder would be searched for accounts.
    if (dataCacheDir.isEmpty() || !root.exists())
        return dirs;
    QStringList names{QLatin1String(COURSEWARE_DIR_NAME), QLatin1String(REPLAY_DIR_NAME)};
    if (withTemp)
        names << QLatin1String(TEMP_DIR_NAME);
    const QFileInfoList accounts =
        root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &account : accounts) {
        // The paths are built without a look at the disk: two account folders give 4 paths, or 6
        // with the temporary folder, and some may not exist.
        for (const QString &name : qAsConst(names))
            dirs << account.absoluteFilePath() + QLatin1Char('/') + name;
    }
    return dirs;
}

int DiskSpaceManager::ageLimitDays(qint64 freeBytes)
{
    // 1073741823 free bytes give 3 days, 1073741824 give 30.
    return freeBytes < kOneGiB ? kLowSpaceDays : kAmpleSpaceDays;
}

void DiskSpaceManager::setFreeSpaceFunction(FreeSpaceFunction function)
{
    FreeSpace() = std::move(function);
}

void DiskSpaceManager::setClockFunction(ClockFunction function)
{
    // The function must be callable: an empty one would throw when the check pass calls it.
    Clock() = std::move(function);
}

void DiskSpaceManager::run()
{
    m_dirs = getCacheDirs(true);
    const QDateTime now = Clock()();
    for (const QString &dir : qAsConst(m_dirs)) {
        if (!QFileInfo(dir).isDir())
            continue;
        const int limit = ageLimitDays(FreeSpace()(dir));
        const QFileInfoList entries = Entries(dir);
        for (const QFileInfo &entry : entries) {
            if (isInterruptionRequested())
                return;
            // daysTo() counts changes of date, not spans of 24 hours: with a limit of 3, an entry
            // made late on the 1st goes from the start of the 4th. A folder is judged by its own
            // time and deleted whole.
            if (CreationTime(entry).daysTo(now) >= limit)
                DeleteEntry(entry);
        }
    }
}

} // namespace LS
