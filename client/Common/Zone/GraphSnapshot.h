#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QMultiMap>
#include <QVector>

namespace LS {

// The room's recorded graph events as the bridge hands them over: the bytes of every event
// in one buffer, and per event its writer and where its bytes lie, in the order of the
// room's interface: writers in ascending order of uid, each writer's newest event first.
//
// A long class records millions of events. As one buffer and one table they are a few
// large blocks, which cost nothing to pass between threads and go back to the system
// whole; one small block or two per event would be made on one thread, freed on another,
// and wait in the allocator's caches until some later request merges them all at once.
// Copies share the data.
class GraphSnapshot
{
public:
    // What one snapshot may hold: far beyond what a class records, within what one buffer
    // can address.
    static const qint64 kMaxBytes = 1 << 30;

    // One recorded event as the room delivers it, oldest first; nothing once the
    // snapshot is ordered.
    void append(qint32 uid, const char *data, int length);
    // Puts the events in the order above; later appends are dropped.
    void order();
    void clear();

    int size() const { return m_events.size(); }
    bool isEmpty() const { return m_events.isEmpty(); }
    qint32 uid(int index) const { return m_events.at(index).uid; }
    const char *data(int index) const { return m_bytes.constData() + m_events.at(index).offset; }
    int length(int index) const { return m_events.at(index).length; }
    // Events beyond kMaxBytes, left out.
    qint64 dropped() const { return m_dropped; }

    // The same events as a map from writer to events, each writer's newest first; and the
    // snapshot of such a map.
    QMultiMap<qint32, QByteArray> toMap() const;
    static GraphSnapshot fromMap(const QMultiMap<qint32, QByteArray> &map);

private:
    struct Event
    {
        qint32 uid;
        int offset;
        int length;
    };

    QByteArray m_bytes;
    QVector<Event> m_events;
    qint64 m_dropped = 0;
    bool m_ordered = false;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::GraphSnapshot)
