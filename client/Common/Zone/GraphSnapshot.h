#pragma once

#include "Common/Zone/RoomIntake.h"

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QMultiMap>
#include <QVector>

namespace LS {

// The room's recorded graph events as the bridge hands them over: the bytes of every event
// in one buffer, and per event its writer and where its bytes lie, in the order the room
// recorded them, which is the order in which its members saw them live.
//
// A long class records millions of events. As one buffer and one table they are a few
// large blocks, which cost nothing to pass between threads and go back to the system
// whole; one small block or two per event would be made on one thread, freed on another,
// and wait in the allocator's caches until some later request merges them all at once.
// Copies share the data.
class GraphSnapshot
{
public:
    // What one snapshot keeps (RoomIntake). Over it, every writer keeps as many of its oldest
    // events as an equal share allows, those with fewer keep all: what a member floods the
    // record with never crowds out another member's events. Besides its share a writer keeps
    // its erasures of strokes whose ink the record keeps (as many again at most): a stroke the
    // class saw erased stays erased.
    static const int kMaxEvents = RoomIntake::kRecordedEvents;
    // What one event keeps of its bytes: the boards read no further.
    static const int kMaxEventBytes = RoomIntake::kRecordedEventBytes;

    // One recorded event as the room delivers it, oldest first; nothing once finished.
    void append(qint32 uid, const char *data, int length);
    // The record is whole: what is over the bound goes, with one line that says how much;
    // later appends are dropped.
    void finish();
    void clear();

    int size() const { return m_events.size(); }
    bool isEmpty() const { return m_events.isEmpty(); }
    qint32 uid(int index) const { return m_events.at(index).uid; }
    const char *data(int index) const { return m_bytes.constData() + m_events.at(index).offset; }
    int length(int index) const { return m_events.at(index).length; }
    // Events over kMaxEvents, left out; events cut to kMaxEventBytes.
    qint64 dropped() const { return m_dropped; }
    qint64 shortened() const { return m_shortened; }

    // The same events as a map from writer to events, each writer's newest first; and the
    // snapshot of such a map. A map knows no order between writers: they come in descending
    // order of uid, each one's events oldest first.
    QMultiMap<qint32, QByteArray> toMap() const;
    static GraphSnapshot fromMap(const QMultiMap<qint32, QByteArray> &map);

private:
    struct Event
    {
        qint32 uid;
        int offset;
        int length;
    };
    struct Writer
    {
        // Events counted against its share, and erasures kept beyond it.
        int events = 0;
        int erasures = 0;
        // Its share is used up: its later events are dropped, so that it keeps its oldest.
        bool full = false;
        // Its highest stroke with ink kept: a writer numbers its strokes in order.
        bool inked = false;
        quint32 lastInkedUnit = 0;
    };

    // Whether the event at `data` is kept by a writer whose share is used up: an erasure of a
    // stroke with ink kept, while the writer has kept fewer such erasures than its share.
    bool keptBeyondShare(const Writer &writer, const char *data, int length) const;
    void countKept(Writer &writer, const char *data, int length);
    void shareOut();

    QByteArray m_bytes;
    QVector<Event> m_events;
    QHash<qint32, Writer> m_writers;
    // Events counted against the writers' shares.
    int m_counted = 0;
    qint64 m_dropped = 0;
    qint64 m_shortened = 0;
    // The most events a writer keeps once the record is over its bound.
    int m_share = kMaxEvents;
    bool m_finished = false;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::GraphSnapshot)
