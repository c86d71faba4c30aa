/*
 * Hands out cache tasks by ascending key, and among equal keys the one added last comes first.
 */
#include "CourseCacheQueue.h"

#include "CourseCacheTask.h"

namespace LS {

void CourseCacheQueue::enqueue(qint64 key, QSharedPointer<CourseCacheTask> task)
{
    // QMultiMap puts a new value before the ones already under its key.
    m_entries.insert(key, task);
}

QSharedPointer<CourseCacheTask> CourseCacheQueue::dequeue()
{
    // empty() is also true while the queue is blocked, so callers get a null pointer even if tasks
    // are waiting.
    if (empty())
        return {};
    QSharedPointer<CourseCacheTask> task = m_entries.begin().value();
    m_entries.erase(m_entries.begin());
    return task;
}

bool CourseCacheQueue::empty() const
{
    return m_blocked || m_entries.isEmpty();
}

void CourseCacheQueue::removeIf(const QString &localPath)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it.value()->getDownloadFilePath() == localPath)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace LS
