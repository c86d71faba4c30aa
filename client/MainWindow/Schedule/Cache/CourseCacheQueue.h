#pragma once

#include <QMultiMap>
#include <QSharedPointer>
#include <QString>

namespace LS {

class CourseCacheTask;

// The pre-cache's waiting tasks, earliest key first; among equal keys the one
// added last comes first. While blocked it yields nothing.
class CourseCacheQueue
{
public:
    void enqueue(qint64 key, QSharedPointer<CourseCacheTask> task);
    QSharedPointer<CourseCacheTask> dequeue();
    bool empty() const;
    void setBlocked(bool blocked) { m_blocked = blocked; }
    bool isBlocked() const { return m_blocked; }
    void clear() { m_entries.clear(); }
    void removeIf(const QString &localPath);

private:
    QMultiMap<qint64, QSharedPointer<CourseCacheTask>> m_entries;
    bool m_blocked = false;
};

} // namespace LS
