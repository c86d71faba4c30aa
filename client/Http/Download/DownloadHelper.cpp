/*
 * Starts downloads through the process-wide manager and passes each task's progress and outcome on
 * as this object's own signals. A task stays in m_tasks from its start until its end signal, then
 * waits in m_released until the event loop runs again. Because the manager may hand out a task
 * that is already running, stopping it here also ends it for everyone else who joined it.
 */
#include "DownloadHelper.h"

#include "Http/Download/Manager/DownloadTask.h"
#include "Http/Download/Manager/GlobalDownloadManager.h"
#include "Http/Global/HttpLogMask.h"

#include <QDebug>
#include <QFileInfo>

namespace LS {

DownloadHelper::DownloadHelper(QObject *parent) : QObject(parent) {}

DownloadHelper::~DownloadHelper()
{
    // Stopping only asks the transfer to end. The manager's table holds its own reference, so a
    // registered task outlives this list, and its later signals no longer reach the destroyed
    // helper.
    for (const QSharedPointer<DownloadTask> &task : qAsConst(m_tasks))
        task->stopReply();
    m_tasks.clear();
}

// Returns true when the file is already there and may be kept. Success is then emitted before
// DownloadFile returns, so the owner must connect to the signals first. With m_coverExisted at its
// default of true, nothing is skipped.
bool DownloadHelper::skipExisting(const QString &savePath)
{
    if (m_coverExisted || !QFileInfo::exists(savePath))
        return false;
    emit signal_downloadFileSucceed(savePath);
    return true;
}

void DownloadHelper::DownloadFile(const QString &url, const QString &savePath)
{
    if (skipExisting(savePath))
        return;
    qInfo().noquote() << "DownloadHelper::DownloadFile: " + HttpLogMask::maskUrl(url) +
                             ", save path: " + savePath;
    QSharedPointer<DownloadTask> task =
        GlobalDownloadManager::getInstance()->download(url, savePath);
    // The manager connected its slots first, so with direct delivery the path has left its table
    // before this helper reports the end. Asking twice for one running path connects and appends
    // twice, which gives each request its own end signal.
    connectTask(task.data());
    m_tasks.append(task);
}

void DownloadHelper::DownloadFile(QSharedPointer<DownloadTask> task)
{
    if (!task || skipExisting(task->getDownloadFilePath()))
        return;
    qInfo().noquote() << " DownloadFile task, url: " + HttpLogMask::maskUrl(task->getUrl()) +
                             ",save path: " + task->getDownloadFilePath();
    // Connected before the start, so that nothing the task emits while starting is missed.
    connectTask(task.data());
    GlobalDownloadManager::getInstance()->download(task);
    m_tasks.append(task);
}

void DownloadHelper::connectTask(DownloadTask *task)
{
    // The lambdas hold a plain pointer: a shared one, stored in the task's own connection, would
    // keep the task alive for good.
    connect(task, &DownloadTask::finished, this,
            [this, task](const QString &path) { slotDownloadSucceed(task, path); });
    connect(task, &DownloadTask::progressChanged, this,
            &DownloadHelper::signal_downloadFileProgress);
    connect(task, &DownloadTask::taskNetError, this,
            [this, task](const QString &path, int code, const QString &msg) {
                slotDownloadFileNetError(task, path, code, msg);
            });
    connect(task, &DownloadTask::stopped, this,
            [this, task](const QString &path) { slotDownloadFileStopped(task, path); });
}

void DownloadHelper::cancel()
{
    // The entries stay listed here; the end slots take them out when the tasks report.
    for (const QSharedPointer<DownloadTask> &task : qAsConst(m_tasks))
        task->stopReply();
}

void DownloadHelper::removeTask(DownloadTask *task)
{
    for (int i = 0; i < m_tasks.size(); ++i) {
        if (m_tasks.at(i).data() == task) {
            // The task may be emitting right now: release it after delivery.
            if (m_released.isEmpty())
                QMetaObject::invokeMethod(this, &DownloadHelper::releaseEnded,
                                          Qt::QueuedConnection);
            // Moves one reference from list to list, so the task is not freed in between. If two
            // tasks end before the event loop runs, the first queues the release and the second
            // only joins the list.
            m_released.append(m_tasks.takeAt(i));
            return;
        }
    }
}

void DownloadHelper::releaseEnded()
{
    // The tasks are destroyed with this local list, when m_released is already empty and can queue
    // a new release.
    const QList<QSharedPointer<DownloadTask>> released = std::move(m_released);
    m_released.clear();
}

void DownloadHelper::slotDownloadSucceed(DownloadTask *task, QString filePath)
{
    // Taken out before the signal, so a receiver that calls cancel() no longer touches the ended
    // task.
    removeTask(task);
    qInfo().noquote() << "slotDownloadSucceed: " + filePath;
    emit signal_downloadFileSucceed(filePath);
}

void DownloadHelper::slotDownloadFileNetError(DownloadTask *task,
                                              QString filePath,
                                              int code,
                                              const QString &msg)
{
    removeTask(task);
    qWarning().noquote() << "slotDownloadFileNetError: " + filePath +
                                " code: " + QString::number(code) + " msg: " + msg;
    // The code is an HTTP status above 200 if there was one, otherwise an engine code: a missing
    // page gives 404, a body cut short under status 200 gives 18.
    emit signal_downloadFileNetError(filePath, code, msg);
}

void DownloadHelper::slotDownloadFileStopped(DownloadTask *task, QString filePath)
{
    removeTask(task);
    qWarning().noquote() << "slotDownloadFileStopped: " + filePath;
    emit signal_downloadFileStopped(filePath);
}

} // namespace LS
