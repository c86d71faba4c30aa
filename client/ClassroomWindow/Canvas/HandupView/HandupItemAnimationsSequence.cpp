/*
 * Queues entries and starts the next animation when the previous one reports its end. An entry
 * comes in through enqueue, which starts it at once if nothing stands in its way; its
 * animationFinished signal then takes it off the queue and starts the next. After
 * lockAllHideAnimation the queue is searched for entries that are not waiting to hide, and clear
 * lifts that lock again.
 */
#include "HandupItemAnimationsSequence.h"

#include "ClassroomWindow/Canvas/HandupView/HandupItem.h"
#include "ClassroomWindow/Canvas/HandupView/HandupView.h"

#include <algorithm>

namespace LS {

HandupItemAnimationsSequence::HandupItemAnimationsSequence(HandupView *view) : QObject(view) {}

bool HandupItemAnimationsSequence::isShouldDirectPlay(const HandupItem *item) const
{
    if (!m_hideLocked)
        return m_queue.isEmpty();
    // An empty queue passes this test too, so under the lock a first entry that wants to appear
    // starts at once, while one that wants to hide just stays queued.
    const bool allWaitToHide =
        std::all_of(m_queue.cbegin(), m_queue.cend(),
                    [](const HandupItem *queued) { return queued->waitForStartHideAnimation(); });
    return allWaitToHide && !item->waitForStartHideAnimation();
}

void HandupItemAnimationsSequence::enqueue(HandupItem *item)
{
    // Asked before the append: afterwards the entry itself would make the queue non-empty, and
    // without the lock nothing would start.
    const bool directPlay = isShouldDirectPlay(item);
    if (!m_queued.contains(item)) {
        m_queue.append(item);
        m_queued.insert(item);
        m_objects.insert(item, item);
        connect(item, &QObject::destroyed, this,
                &HandupItemAnimationsSequence::onItemObjectDestroyed, Qt::UniqueConnection);
        connect(item, &HandupItem::animationFinished, this,
                &HandupItemAnimationsSequence::onItemPlayFinished, Qt::UniqueConnection);
    }
    if (directPlay)
        playNext();
}

void HandupItemAnimationsSequence::playNext()
{
    if (m_hideLocked) {
        playNextShowAnimation();
        return;
    }
    if (!m_queue.isEmpty())
        m_queue.first()->startAnimation();
}

void HandupItemAnimationsSequence::playNextShowAnimation()
{
    const auto next = std::find_if(m_queue.cbegin(), m_queue.cend(), [](const HandupItem *item) {
        return !item->waitForStartHideAnimation();
    });
    if (next != m_queue.cend())
        (*next)->startAnimation();
}

void HandupItemAnimationsSequence::onItemPlayFinished(HandupItem *item)
{
    if (m_hideLocked) {
        // Under the lock the finished entry may stand behind others that wait to hide, so it is
        // removed by pointer and not from the front.
        removeItem(item);
        playNext();
        return;
    }
    if (m_queue.isEmpty())
        return;
    m_queued.remove(m_queue.takeFirst());
    playNext();
}

void HandupItemAnimationsSequence::removeItem(HandupItem *item)
{
    if (m_queued.remove(item))
        m_queue.removeOne(item);
}

void HandupItemAnimationsSequence::onItemObjectDestroyed(QObject *object)
{
    // The entry is past its own destructor here: it is only looked up, never touched.
    if (HandupItem *item = m_objects.take(object))
        removeItem(item);
}

void HandupItemAnimationsSequence::clear()
{
    for (HandupItem *item : qAsConst(m_queue)) {
        m_objects.remove(item);
        disconnect(item, &QObject::destroyed, this,
                   &HandupItemAnimationsSequence::onItemObjectDestroyed);
        disconnect(item, &HandupItem::animationFinished, this,
                   &HandupItemAnimationsSequence::onItemPlayFinished);
    }
    m_queued.clear();
    m_queue.clear();
    m_hideLocked = false;
}

} // namespace LS
