#pragma once

#include <QByteArray>

#include <deque>
#include <utility>

namespace LS {

// What the room sent that the classroom has not applied yet: key operations, control
// messages, graph events and room-mode changes, in the order in which they came. Every one
// is applied, in that order, so that a client that was busy for a while ends where a client
// that took each at once does; only the work they cause is gathered (one layout, one repaint).
class RoomEventQueue
{
public:
    enum Kind { KeySet, KeyDelete, Control, Graph, RoomMode };

    struct Event
    {
        Kind kind = KeySet;
        // The key; the sender of a control message or a graph event; the room's mode.
        uint first = 0;
        // The receiver of a control message; whether a room mode is the one found on entry.
        uint second = 0;
        QByteArray data;
    };

    void add(Event event) { m_events.push_back(std::move(event)); }
    Event takeFirst();
    // The next event; the queue must not be empty.
    const Event &first() const { return m_events.front(); }
    bool isEmpty() const { return m_events.empty(); }
    int size() const { return int(m_events.size()); }
    void clear() { m_events.clear(); }

private:
    std::deque<Event> m_events;
};

} // namespace LS
