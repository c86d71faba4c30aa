/*
 * Keeps one running download per local path and starts the tasks it accepts. A task is entered in
 * m_tasks before it runs, and its finished, stopped or error signal takes it out again, which
 * frees the path for a new request. The last reference is dropped later from the event loop, since
 * the task is still emitting at that point. The tables have no lock, so calls belong on the thread
 * that owns this object.
 */
#include "GlobalDownloadManager.h"

#include "DownloadTask.h"

#include "Http/Global/HttpLogMask.h"

#include "UserConfig.h"

#include <QDebug>
#include <QDir>
#include <QUrl>

namespace LS {

// Created on first use and not deleted, so it stays valid while other objects are torn down at
// exit.
GlobalDownloadManager *GlobalDownloadManager::getInstance()
{
    static GlobalDownloadManager *instance = new GlobalDownloadManager;
    return instance;
}

QSharedPointer<DownloadTask> GlobalDownloadManager::download(const QString &url,
                                                             const QString &localPath)
{
    qInfo().noquote() << "GlobalDownloadManager::download:"
                      << "url: " + HttpLogMask::maskUrl(url) + " file_save_path:" + localPath;
    // Only the path text decides: a joined request gets the running task even if its URL differs,
    // and two spellings of one path count as two downloads.
    const auto running = m_tasks.constFind(localPath);
    if (running != m_tasks.constEnd()) {
        qInfo().noquote() << "Download File Repeated :" + localPath;
        return running.value();
    }
    QSharedPointer<DownloadTask> task(new DownloadTask(localPath, url));
    addDownloadTask(task);
    // If the temporary file cannot be opened, run() queues the failure, so the caller still has
    // time to connect to the returned task.
    task->run();
    return task;
}

// True means that the task was started, not that it succeeded. False means it was null or its path
// is taken, and it was not run.
bool GlobalDownloadManager::download(QSharedPointer<DownloadTask> task)
{
    if (!addDownloadTask(task))
        return false;
    task->run();
    qInfo().noquote() << "DownloadFile:"
                      << "url: " + HttpLogMask::maskUrl(task->getUrl()) +
                             " file_save_path:" + task->getDownloadFilePath();
    return true;
}

// Registers without starting: the caller must run the task, because only an end signal removes the
// entry and an idle task would block its path. The key is the path at this moment, even if the
// task changes it later.
bool GlobalDownloadManager::addDownloadTask(QSharedPointer<DownloadTask> task)
{
    if (!task)
        return false;
    const QString localPath = task->getDownloadFilePath();
    if (m_tasks.contains(localPath)) {
        qInfo().noquote() << "Download File Repeated :" + localPath;
        return false;
    }
    connectTask(task.data());
    m_tasks.insert(localPath, task);
    return true;
}

bool GlobalDownloadManager::isRepeatTask(const QString &localPath) const
{
    return m_tasks.contains(localPath);
}

QSharedPointer<DownloadTask> GlobalDownloadManager::downloadToTempDir(const QString &url)
{
    const UserConfig *user = UserConfig::Get();
    if (!user)
        return {};
    // A URL path of "/files/a%20b.txt" gives "a b.txt"; one that ends in a slash gives an empty
    // name and so a null result.
    const QString name = QUrl(url).fileName(QUrl::FullyDecoded);
    // The name comes from outside: it must stay one entry of the folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return download(url, user->GetTempDataSaveDir() + QDir::separator() + name);
}

void GlobalDownloadManager::connectTask(DownloadTask *task)
{
    // Unique: a task handed in again after it ended must not be heard twice.
    constexpr Qt::ConnectionType type = Qt::UniqueConnection;
    // Unique connections work only with member functions, so these slots cannot be turned into
    // lambdas.
    connect(task, &DownloadTask::finished, this, &GlobalDownloadManager::slotTaskFinished, type);
    connect(task, &DownloadTask::stopped, this, &GlobalDownloadManager::slotTaskStopped, type);
    connect(task, &DownloadTask::taskNetError, this, &GlobalDownloadManager::slotTaskNetError,
            type);
}

void GlobalDownloadManager::slotTaskFinished(QString localPath)
{
    unregister(localPath);
}

void GlobalDownloadManager::slotTaskStopped(QString localPath)
{
    unregister(localPath);
}

void GlobalDownloadManager::slotTaskNetError(QString localPath, int, QString)
{
    unregister(localPath);
}

// For example, a task entered under "a.zip" that changes its path to "a" reports "a": the lookup
// by key finds nothing, and the scan matches the task's current path.
void GlobalDownloadManager::unregister(const QString &localPath)
{
    QSharedPointer<DownloadTask> task = m_tasks.take(localPath);
    if (!task) {
        // A task that moved its file reports the new path; find it by that.
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if (it.value()->getDownloadFilePath() == localPath) {
                task = it.value();
                m_tasks.erase(it);
                break;
            }
        }
    }
    if (!task)
        return;
    // The task is still emitting: let it go once the signal has been delivered.
    if (m_released.isEmpty())
        QMetaObject::invokeMethod(this, &GlobalDownloadManager::releaseEnded, Qt::QueuedConnection);
    // Holds the reference that m_tasks gave up, which may be the last one.
    m_released.append(task);
}

void GlobalDownloadManager::releaseEnded()
{
    // Emptied before the tasks are destroyed at the end of the scope, so an entry added meanwhile
    // queues its own release.
    const QList<QSharedPointer<DownloadTask>> released = std::move(m_released);
    m_released.clear();
}

} // namespace LS
