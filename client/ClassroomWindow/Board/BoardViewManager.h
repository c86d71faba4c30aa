#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/GraphEvent.h"
#include "Common/Zone/GraphSnapshot.h"
#include "Common/Zone/RoomIntake.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <memory>

namespace LS {

class BoardView;
struct SurvivingStrokes;

// Every live board under its board id, the board tool they all share, and the routing
// of graph events to the boards: events for a board that is not ready yet are held and
// replayed when it is.
//
// The room's snapshot can hold millions of events, nearly all of them for strokes erased
// long ago. It is read on a thread of its own, and what survives is drawn a slice at a
// time, so the interface keeps answering; strokes and erasures that arrive meanwhile wait
// behind it, so every board sees them after the snapshot, in the order they came. Live
// events beyond what a board draws in one turn wait for it the same way.
class BoardViewManager : public QObject
{
    Q_OBJECT
public:
    // A member's live segments and erasures held for one board id whose board is not ready
    // (or is still drawing what it held), and waiting behind a snapshot. An erasure of held
    // segments frees theirs. Beyond it that member's events are dropped, never another
    // member's, and one line tells how many when the hold ends. Each member holds its own
    // share: what others hold never crowds it out (RoomIntake).
    static const int kHeldEventsPerBoard = RoomIntake::kHeldEventsPerBoard;
    // What one member may have held for all board ids that no board has registered, and the
    // number of such ids.
    static const int kHeldEvents = RoomIntake::kHeldEvents;
    static const int kHeldBoards = RoomIntake::kHeldBoards;
    // The longest the interface thread draws held or recorded strokes in one go.
    static const int kSliceMs = 8;
    // The same while the room's events wait to be told.
    static const int kBusySliceMs = 2;
    // Live events a board draws as they come in one turn of the event loop; those beyond, a
    // backlog such as a network stall hands over, wait for the board behind them and are
    // drawn a slice at a time, as the room's record is, while the class goes on.
    static const int kLiveEventsATurn = 1024;

    // A stroke's segment, or an erasure (type 12, the stroke's unique id in unitId and
    // userId, its sender in x1), waiting for its board, and its place in the room's line.
    struct Held : GraphWritingWriteEvent
    {
        quint64 place = 0;
        bool prompt = false;
    };

    static BoardViewManager *getInstance();

    // A view registers when it gets its id and takes the current tool.
    void addBoard(BoardView *view);
    void removeBoard(BoardView *view);
    BoardAction getAction() const { return m_action; }
    void setAction(BoardAction action);

    // One live event of `length` bytes in the board's form (a write or erase event widened
    // with its sender's uid, see toBoardGraphEvent), from `place` in the room's line (0: not
    // known), where a segment's ink lies among the others'. A `prompt` segment (its member had
    // little waiting in the line) is drawn before other members' segments waiting for its
    // board, not behind them.
    void
    dispatchGraphEvent(const GraphEvent *event, int length, quint64 place = 0, bool prompt = false);
    // The room's recorded events, the first of them at `firstPlace` in the room's line and each
    // one place after the one before (0: places not known). Returns at once; synchronized()
    // tells when the boards show them.
    void synchronizeGraphEvent(const GraphSnapshot &snapshot, quint64 firstPlace = 0);
    // A snapshot is being read or drawn, or events wait behind it.
    bool isSynchronizing() const;
    bool hasPendingGraphEvents(short id) const;

    // Forgets every board and every held event, and drops a snapshot being read; the
    // tool stays.
    void reset();

signals:
    // The last snapshot and the live events that came during it are on their boards (or
    // held for boards that are not ready).
    void synchronized();

private:
    struct BoardQueue
    {
        QVector<Held> events;
        int next = 0;
        // Strokes that an erasure in the queue took away with some of their segments: none
        // of their segments is drawn, as a board drops what comes of a stroke it erased.
        QSet<quint64> erased;
        // Waiting segments per stroke not erased, and those of erased strokes.
        QHash<quint64, int> segments;
        // Strokes with ink among their waiting segments: a board would show them, and an
        // erasure then takes them away.
        QSet<quint64> inked;
        int dead = 0;
        int erasures = 0;
        int waiting() const { return events.size() - next; }
        int live() const { return waiting() - dead; }
    };
    // What one member has waiting for one board id, in a queue or behind a snapshot, and of
    // it what was held while no board had the id.
    struct Hold
    {
        int events = 0;
        int elsewhere = 0;
    };
    // What one member has held for ids without a board, and for how many ids.
    struct HeldElsewhere
    {
        int events = 0;
        int ids = 0;
    };
    enum Admission { Admitted, OverBoard, OverElsewhere };

    BoardViewManager();
    ~BoardViewManager() override;

    bool isRebuilding() const;
    BoardView *readyView(short id) const;
    // Draws it now when its board is ready and nothing waits before it; holds it
    // otherwise.
    void route(const Held &event, bool live);
    // Within the bounds unless `unbounded`.
    void enqueue(short id, const Held &event, bool unbounded);
    // Counts one event of `member` waiting for `id` when the bounds leave room for it (or
    // whatever they say, with `unbounded`); release() uncounts it once it no longer waits.
    Admission admit(short id, quint32 member, bool unbounded = false);
    void release(short id, quint32 member, int count = 1);
    void countDrop(short id, Admission admission);
    void logDrops(short id);
    void compact(BoardQueue &queue);
    void startDraining(short id);
    void drainOne();
    void forgetQueue(short id);
    void apply(BoardView *view, const Held &event, bool live);
    void processPendingGraphEvents(BoardView *view);
    void onSnapshotRead(quint64 generation, std::shared_ptr<SurvivingStrokes> read);
    // One slice of drawing: held events of ready boards, then the snapshot, then what
    // came behind it.
    void processSlice();
    void scheduleSlice();
    void clearBehind();
    void cancelReading();
    // Whether a live event for a board whose queue is not drawn yet may be drawn before it.
    bool passesQueue(short id, const Held &held) const;
    // Whether one more live event may be drawn as it comes in this turn.
    bool takeLiveTurn();

    BoardAction m_action = BoardActionNone;
    QHash<short, BoardView *> m_boards;
    // Per board id, in arrival order.
    QHash<short, BoardQueue> m_queues;
    // Ready boards whose queue is being drawn, first come first.
    QVector<short> m_draining;
    QHash<QPair<short, quint32>, Hold> m_holds;
    QHash<quint32, HeldElsewhere> m_heldElsewhere;
    // Events dropped per board id beyond kHeldEventsPerBoard, and for ids without a board
    // beyond kHeldEvents or kHeldBoards.
    QHash<short, qint64> m_dropped;
    qint64 m_droppedElsewhere = 0;

    // The snapshot: read on m_reader, then drawn from m_snapshot.
    quint64 m_generation = 0;
    bool m_reading = false;
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::shared_ptr<SurvivingStrokes> m_snapshot;
    size_t m_snapshotNext = 0;
    // Live strokes and erasures that came while the snapshot was being read or drawn.
    QVector<Held> m_behind;
    int m_behindNext = 0;
    bool m_announced = true;
    bool m_inSlice = false;
    // Live events drawn as they came in this turn of the event loop.
    int m_liveThisTurn = 0;

    QTimer m_slice;
    QThreadPool m_reader;
};

} // namespace LS
