/*
 * Moves the front event out before popping its slot; needs a non-empty queue.
 */
#include "RoomEventQueue.h"

#include <utility>

namespace LS {

RoomEventQueue::Event RoomEventQueue::takeFirst()
{
    Event event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

} // namespace LS
