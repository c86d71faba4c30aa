#pragma once

#include "Common/Zone/RoomIntake.h"

#include <QByteArray>
#include <QMetaType>
#include <QMultiMap>

#include <memory>
#include <vector>

namespace LS {

// The room's recorded graph events as the bridge hands them over, in the order the room recorded
// them, which is the order in which its members saw them live.
//
// A long class records millions of events, most of them segments of strokes. They are kept in a
// compact form: a segment that goes on from where its writer's last one ended keeps only how far
// its end moved, a few bytes instead of thirty; and they lie in a few large blocks, which cost
// nothing to pass between threads and go back to the system whole. Copies share the data.
//
// The record is bounded in events and in bytes of that form (RoomIntake). Over the bound what is
// kept is the board as it stands: every writer keeps its newest events, as many as an equal share
// allows, and writers with fewer keep all, so that what a member floods the record with never
// crowds out another member's events. A stroke is kept whole or not at all. An erasure older than
// its writer's newest events is kept, within that writer's share, while the stroke it takes away
// is kept with ink before it: a stroke the class saw erased stays erased.
class GraphSnapshot
{
public:
    struct Bounds
    {
        qint64 events;
        qint64 bytes;
    };
    static constexpr Bounds kBounds = {RoomIntake::kRecordedEvents, RoomIntake::kRecordedBytes};
    // What one event keeps of its bytes: the boards read no further.
    static const int kMaxEventBytes = RoomIntake::kRecordedEventBytes;

    explicit GraphSnapshot(Bounds bounds = kBounds);
    GraphSnapshot(const GraphSnapshot &other);
    GraphSnapshot &operator=(const GraphSnapshot &other);
    GraphSnapshot(GraphSnapshot &&other) noexcept;
    GraphSnapshot &operator=(GraphSnapshot &&other) noexcept;
    ~GraphSnapshot();

    // One recorded event as the room delivers it, oldest first; nothing once finished.
    void append(qint32 uid, const char *data, int length);
    // The record is whole: what is over the bound goes, with one line that says how much;
    // later appends are dropped. Then it may be read.
    void finish();
    void clear();

    int size() const;
    bool isEmpty() const { return size() == 0; }
    // Events left out over the bound; events cut to kMaxEventBytes.
    qint64 dropped() const { return m_dropped; }
    qint64 shortened() const { return m_shortened; }
    // The memory its events take.
    qint64 memory() const;

    // The events of a finished snapshot one by one, in the record's order:
    //     for (GraphSnapshot::Reader event(snapshot); event.next();)
    //         use(event.uid(), event.data(), event.length());
    // An event's bytes stay valid until the next call of next().
    class Reader
    {
    public:
        explicit Reader(const GraphSnapshot &snapshot);
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;
        bool next();
        qint32 uid() const { return m_uid; }
        const char *data() const { return m_data; }
        int length() const { return m_length; }

    private:
        struct State;
        // Read millions of times: no more than a pointer to follow.
        State *d;
        qint32 m_uid = 0;
        const char *m_data = nullptr;
        int m_length = 0;
    };

    // The same events as a map from writer to events, each writer's newest first; and the
    // snapshot of such a map. A map knows no order between writers: they come in descending
    // order of uid, each one's events oldest first.
    QMultiMap<qint32, QByteArray> toMap() const;
    static GraphSnapshot fromMap(const QMultiMap<qint32, QByteArray> &map);

private:
    struct Gathering;
    struct Record;

    void shareOut();
    void seal();

    Bounds m_bounds;
    // While the room delivers the record (millions of times: no more than a pointer to follow).
    Gathering *m_gathering;
    // Once it is whole.
    std::shared_ptr<const Record> m_record;
    qint64 m_dropped = 0;
    qint64 m_shortened = 0;
};

} // namespace LS

Q_DECLARE_METATYPE(LS::GraphSnapshot)
