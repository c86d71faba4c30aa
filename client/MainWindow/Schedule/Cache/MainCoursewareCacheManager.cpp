/*
 * Feeds course signals into a chain of downloads that keeps one task running and the rest queued
 * by course time. download() starts a task at once when nothing runs and the queue is open,
 * otherwise it queues it; the end of a task, failed or not, pulls the next. Entering a classroom
 * blocks the queue and stops the running task, whose stopped signal puts it back in line; closing
 * the room unblocks the queue and takes the next one. Running tasks are found by file path, in
 * m_downloading.
 */
#include "MainCoursewareCacheManager.h"

#include "CourseCacheTask.h"
#include "CoursewareCacheNecessaryInfo.h"
#include "CoursewareCacheTaskFactory.h"

#include "ClassroomWindow/ClassroomWindow.h"
#include "ClassroomWindow/ClassroomWindowNotifier.h"
#include "Http/Course/CourseInfo.h"
#include "Http/Download/Manager/GlobalDownloadManager.h"
#include "MainWindow/Schedule/Data/CourseDataHolder.h"
#include "MainWindow/Schedule/Object/CourseInfoObject.h"

#include <QDebug>

namespace LS {

void MainCoursewareCacheManager::create()
{
    getInstance();
}

MainCoursewareCacheManager *MainCoursewareCacheManager::getInstance()
{
    static MainCoursewareCacheManager *instance = new MainCoursewareCacheManager;
    return instance;
}

// Stops the work but keeps the object, which the static pointer holds to the end of the process.
void MainCoursewareCacheManager::destroy()
{
    getInstance()->stopAll();
}

MainCoursewareCacheManager::MainCoursewareCacheManager()
{
    CourseDataHolder *holder = CourseDataHolder::getInstance();
    connect(holder, &CourseDataHolder::courseAdded, this,
            &MainCoursewareCacheManager::slotCourseAdded);
    connect(holder, &CourseDataHolder::courseUpdated, this,
            &MainCoursewareCacheManager::slotCourseUpdated);
    connect(holder, &CourseDataHolder::courseMateUpdated, this,
            &MainCoursewareCacheManager::slotCourseMateUpdated);
    ClassroomWindowNotifier *notifier = ClassroomWindowNotifier::getInstance();
    connect(notifier, &ClassroomWindowNotifier::currentClassroomWindowChanged, this,
            &MainCoursewareCacheManager::slotEnterRoom);
    connect(notifier, &ClassroomWindowNotifier::classroomWindowClosed, this,
            &MainCoursewareCacheManager::slotCloseRoom);
}

void MainCoursewareCacheManager::download(const CourseInfo &course)
{
    const CoursewareCacheNecessaryInfo entry(course.mate);
    if (!entry.checkValid() || entry.checkCached())
        return;
    QSharedPointer<CourseCacheTask> task = CoursewareCacheTaskFactory().createSharedTask(entry);
    if (!task)
        return;
    task->setTimeKey(course.course_time);
    connect(task.data(), &DownloadTask::finished, this, &MainCoursewareCacheManager::onTaskDone);
    connect(task.data(), &DownloadTask::stopped, this, &MainCoursewareCacheManager::onTaskStopped);
    // A failed download counts as done: it is not retried until the course comes again.
    connect(task.data(), &DownloadTask::taskNetError, this,
            [this](const QString &path) { onTaskDone(path); });

    // With key 100 running, tasks with keys 200 and 150 wait here, and 150 goes first when 100
    // ends.
    if (m_downloading.isEmpty() && !m_queue.isBlocked())
        startDownload(task);
    else
        m_queue.enqueue(task->timeKey(), task);
}

void MainCoursewareCacheManager::startDownload(QSharedPointer<CourseCacheTask> &task)
{
    if (!task)
        return;
    if (!GlobalDownloadManager::getInstance()->download(task)) {
        qInfo() << "course ware download failed for task repeated";
        return;
    }
    // The key must equal the path that the end signals carry, since onTaskDone and onTaskStopped
    // look the task up by it.
    m_downloading.insert(task->getDownloadFilePath(), task);
}

void MainCoursewareCacheManager::stopAll()
{
    cancelAllDownloadingTask();
    // Cleared after the cancel, because onTaskStopped can put stopped tasks back into the queue.
    m_queue.clear();
}

void MainCoursewareCacheManager::cancelAndBlock()
{
    // Blocked before the cancel, so that a task ending meanwhile cannot pull the next one from the
    // queue.
    m_queue.setBlocked(true);
    cancelAllDownloadingTask();
}

void MainCoursewareCacheManager::cancelAllDownloadingTask()
{
    for (const QSharedPointer<CourseCacheTask> &task : qAsConst(m_downloading))
        task->stopReply();
}

bool MainCoursewareCacheManager::isCurrentClassMainCourseware(
    QSharedPointer<const CourseInfoObject> obj) const
{
    const ClassroomWindow *classroom = ClassroomWindow::GetCurrentClassroom();
    return obj && classroom && classroom->GetCurrRoomId() == obj->info().room_id;
}

void MainCoursewareCacheManager::slotCourseAdded(QSharedPointer<CourseInfoObject> obj)
{
    if (obj)
        download(obj->info());
}

void MainCoursewareCacheManager::slotCourseUpdated(QSharedPointer<const CourseInfoObject> obj)
{
    // An update to the course whose room is open starts no pre-cache; other courses go on to
    // download(), which queues them while blocked.
    if (obj && !isCurrentClassMainCourseware(obj))
        download(obj->info());
}

void MainCoursewareCacheManager::slotCourseMateUpdated(QString,
                                                       QSharedPointer<const CourseInfoObject> obj)
{
    slotCourseUpdated(obj);
}

void MainCoursewareCacheManager::slotEnterRoom(const ClassroomWindow *wnd)
{
    cancelAndBlock();
    // A class closed by a forced logout sends no close notice: its window going
    // away must unblock the queue as well.
    if (wnd && wnd != m_liveClassroom) {
        // Remembered so that a window announced twice in a row is connected once. The QPointer
        // turns null when the window dies, so a new window at the same address still counts as
        // new.
        m_liveClassroom = wnd;
        connect(wnd, &QObject::destroyed, this,
                &MainCoursewareCacheManager::onLiveClassroomDestroyed);
    }
}

void MainCoursewareCacheManager::onLiveClassroomDestroyed()
{
    m_queue.setBlocked(false);
}

void MainCoursewareCacheManager::slotCloseRoom()
{
    m_queue.setBlocked(false);
    QSharedPointer<CourseCacheTask> task = m_queue.dequeue();
    if (task && !task->isCached())
        startDownload(task);
}

void MainCoursewareCacheManager::onTaskDone(QString filePath)
{
    m_downloading.remove(filePath);
    if (m_queue.empty())
        return;
    // A blocked queue yields a null task, which startDownload ignores, so the chain rests here
    // while a class is open.
    QSharedPointer<CourseCacheTask> next = m_queue.dequeue();
    startDownload(next);
}

void MainCoursewareCacheManager::onTaskStopped(QString filePath)
{
    const auto it = m_downloading.find(filePath);
    if (it == m_downloading.end())
        return;
    // Queued before the erase, which drops the map's reference and makes the iterator invalid. The
    // old key puts it ahead of waiting tasks of the same time, as the last one added comes first.
    m_queue.enqueue(it.value()->timeKey(), it.value());
    m_downloading.erase(it);
}

} // namespace LS
