#pragma once

#include <QList>
#include <QMap>
#include <QObject>

#include <functional>
#include <mutex>

namespace LS {

class HttpReply;

// The replies waiting for the engine thread, first in first out. It owns none
// of them. Engine threads register a wake-up so a queued reply starts at once
// instead of at their next idle poll.
class GlobalHttpTaskHolder : public QObject
{
    Q_OBJECT
public:
    using WakeUp = std::function<void()>;

    static GlobalHttpTaskHolder *getInstance();

    void push(HttpReply *reply);
    HttpReply *pop();
    bool empty();

    int addWakeUp(WakeUp wakeUp);
    void removeWakeUp(int id);

private:
    GlobalHttpTaskHolder() = default;

    std::mutex m_mutex;
    QList<HttpReply *> m_replies;
    QMap<int, WakeUp> m_wakeUps;
    int m_nextWakeUpId = 1;
};

} // namespace LS
