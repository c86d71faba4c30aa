/*
 * Queues replies for the engine threads behind one mutex, which also guards the wake-ups and their
 * ids.
 */
#include "GlobalHttpTaskHolder.h"

namespace LS {

GlobalHttpTaskHolder *GlobalHttpTaskHolder::getInstance()
{
    // Never destroyed: an engine thread left running at exit may still look at it.
    static GlobalHttpTaskHolder *instance = new GlobalHttpTaskHolder;
    return instance;
}

void GlobalHttpTaskHolder::push(HttpReply *reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies.append(reply);
    // Runs with the mutex held, and std::mutex is not recursive: a wake-up that called back into
    // this holder would deadlock.
    for (const WakeUp &wakeUp : qAsConst(m_wakeUps))
        wakeUp();
}

HttpReply *GlobalHttpTaskHolder::pop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replies.isEmpty() ? nullptr : m_replies.takeFirst();
}

bool GlobalHttpTaskHolder::empty()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replies.isEmpty();
}

int GlobalHttpTaskHolder::addWakeUp(WakeUp wakeUp)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int id = m_nextWakeUpId++;
    m_wakeUps.insert(id, std::move(wakeUp));
    return id;
}

void GlobalHttpTaskHolder::removeWakeUp(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // As push() runs wake-ups under the same lock, none with this id is still running once this
    // returns.
    m_wakeUps.remove(id);
}

} // namespace LS
