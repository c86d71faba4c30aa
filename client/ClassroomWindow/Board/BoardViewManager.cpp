#include "BoardViewManager.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardView.h"
#include "ClassroomWindow/Board/BoardWritingData.h"
#include "Common/Zone/ZoneFrameWrapper.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cstring>
#include <deque>

namespace LS {

// What survives of a snapshot: the segments of strokes no erasure removed, in the order
// they are drawn, and the local user's highest stroke id. Filled a block at a time: a record
// of millions of events, few of them surviving segments, costs no more than those.
struct SurvivingStrokes
{
    std::deque<BoardViewManager::Held> writes;
    qint32 highestOwnUnit = 0;
    qint64 malformed = 0;
};

namespace {

// The clock is read once per this many events drawn.
const int kEventsPerClockRead = 16;
const int kEventsPerCancelCheck = 4096;
// A queue drops its erased segments once they outnumber the others.
const int kLeastCompaction = 1024;

template<typename Event> Event copyEvent(const void *data)
{
    Event copy = {};
    std::memcpy(&copy, data, sizeof(copy));
    return copy;
}

using Held = BoardViewManager::Held;

bool isErasure(const GraphWritingWriteEvent &held)
{
    return held.type == GraphEventErase;
}

Held heldWrite(const GraphWritingWriteEvent &write, quint64 place)
{
    Held held;
    static_cast<GraphWritingWriteEvent &>(held) = write;
    held.place = place;
    return held;
}

Held heldErasure(short boardId, quint64 stroke, quint32 sender)
{
    Held held;
    static_cast<GraphWritingWriteEvent &>(held) = {};
    held.type = GraphEventErase;
    held.boardId = boardId;
    held.unitId = quint32(stroke >> 32);
    held.userId = quint32(stroke);
    held.x1 = qint32(sender);
    return held;
}

// Who sent a held event: a segment's writer, or the member who erased.
quint32 senderOf(const GraphWritingWriteEvent &held)
{
    return isErasure(held) ? quint32(held.x1) : held.userId;
}

// A stroke on one board: an erasure takes the stroke away on the board it names.
using BoardStroke = QPair<short, quint64>;

// Reads the snapshot in two passes from its start. The room's record lists the events in the
// order in which the class saw them, and a board takes a stroke away, for good, when an erasure
// comes after some of its ink; an erasure of a stroke none of whose ink came before it changes
// nothing. So the first pass finds the strokes an erasure that counts follows ink of, the second
// keeps the writes of the others: only the survivors are held. Null when cancelled.
std::shared_ptr<SurvivingStrokes> readSnapshot(const GraphSnapshot &snapshot,
                                               quint64 firstPlace,
                                               int self,
                                               const QSet<int> &teachers,
                                               const std::atomic_bool &cancel)
{
    auto read = std::make_shared<SurvivingStrokes>();
    QSet<BoardStroke> inked;
    QSet<BoardStroke> erased;
    // The segments of a stroke mostly come one after the other.
    BoardStroke lastInked;
    bool anyInked = false;
    int count = 0;
    for (GraphSnapshot::Reader event(snapshot); event.next();) {
        if (++count % kEventsPerCancelCheck == 0 && cancel.load())
            return nullptr;
        const int length = event.length();
        if (length == 0)
            continue;
        const char *data = event.data();
        const qint32 uid = event.uid();
        const auto type = static_cast<quint8>(data[0]);
        if (type == GraphEventErase) {
            if (length < kGraphEraseEventSize) {
                ++read->malformed;
                continue;
            }
            const auto erasure = copyEvent<GraphWritingEraseEvent>(data);
            const auto stroke = static_cast<quint64>(erasure.uniqueId);
            const BoardStroke target(erasure.boardId, stroke);
            // The room records whatever anybody sent.
            if (inked.contains(target) &&
                BoardGlobalData::mayErase(uid, stroke, teachers.contains(uid)))
                erased.insert(target);
        } else if (type == GraphEventWrite) {
            GraphWritingWriteEvent write;
            if (!readWriteEvent(quint32(uid), data, length, write)) {
                ++read->malformed;
                continue;
            }
            if (uid == self)
                read->highestOwnUnit = std::max(read->highestOwnUnit, qint32(write.unitId));
            const BoardStroke stroke(write.boardId, write.uniqueId());
            if (!(write.flags & BoardWritingData::Hover) && (!anyInked || stroke != lastInked)) {
                inked.insert(stroke);
                lastInked = stroke;
                anyInked = true;
            }
        }
    }
    inked = QSet<BoardStroke>();
    count = 0;
    // The places set aside for the record, one per event; none beyond them.
    const quint64 lastPlace = firstPlace + quint64(qMax(snapshot.size(), 1)) - 1;
    for (GraphSnapshot::Reader event(snapshot); event.next();) {
        const quint64 place = firstPlace == 0 ? 0 : qMin(firstPlace + quint64(count), lastPlace);
        if (++count % kEventsPerCancelCheck == 0 && cancel.load())
            return nullptr;
        const char *data = event.data();
        GraphWritingWriteEvent write;
        if (event.length() == 0 || static_cast<quint8>(data[0]) != GraphEventWrite ||
            !readWriteEvent(quint32(event.uid()), data, event.length(), write))
            continue;
        if (!erased.contains(BoardStroke(write.boardId, write.uniqueId())))
            read->writes.push_back(heldWrite(write, place));
    }
    return read;
}

} // namespace

BoardViewManager *BoardViewManager::getInstance()
{
    static BoardViewManager manager;
    return &manager;
}

BoardViewManager::BoardViewManager()
{
    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, &BoardViewManager::processSlice);
    // One reader at work; a second may start while a cancelled one lets go of its map.
    m_reader.setMaxThreadCount(2);
}

BoardViewManager::~BoardViewManager()
{
    cancelReading();
    // A reader posts its result to this object.
    m_reader.waitForDone();
}

void BoardViewManager::addBoard(BoardView *view)
{
    if (!view)
        return;
    // A view that changes its id leaves its old one.
    removeBoard(view);
    view->setAction(m_action);
    m_boards.insert(view->getId(), view);
    connect(view, &BoardView::ready, this, [this, view] { processPendingGraphEvents(view); });
    // A board that is ready from the start never signals it: what was held for its id
    // is drawn now.
    if (view->isReady())
        processPendingGraphEvents(view);
}

void BoardViewManager::removeBoard(BoardView *view)
{
    if (!view)
        return;
    disconnect(view, &BoardView::ready, this, nullptr);
    // Only the view's own entries go: a view that replaced it under the same id, or one
    // that changed its id, must stay reachable.
    for (auto it = m_boards.begin(); it != m_boards.end();) {
        if (it.value() == view)
            it = m_boards.erase(it);
        else
            ++it;
    }
}

void BoardViewManager::setAction(BoardAction action)
{
    m_action = action;
    for (BoardView *view : qAsConst(m_boards)) {
        if (view)
            view->setAction(action);
    }
}

BoardView *BoardViewManager::readyView(short id) const
{
    BoardView *view = m_boards.value(id);
    return view && view->isReady() ? view : nullptr;
}

bool BoardViewManager::isRebuilding() const
{
    return m_reading || m_snapshot || m_behindNext < m_behind.size();
}

bool BoardViewManager::isSynchronizing() const
{
    return isRebuilding() || !m_draining.isEmpty();
}

bool BoardViewManager::hasPendingGraphEvents(short id) const
{
    return m_queues.contains(id);
}

void BoardViewManager::dispatchGraphEvent(const GraphEvent *event,
                                          int length,
                                          quint64 place,
                                          bool prompt)
{
    if (!event || length < int(sizeof(GraphEvent)))
        return;
    if (length < graphEventLength(event->type)) {
        qWarning() << "graph event of type" << int(event->type) << "with" << length
                   << "bytes dropped";
        return;
    }
    const short id = event->boardId;
    Held held;
    switch (event->type) {
    case GraphEventWrite:
        held = heldWrite(copyEvent<GraphWritingWriteEvent>(event), place);
        held.prompt = prompt;
        break;
    case GraphEventErase: {
        quint32 sender = 0;
        if (length >= kGraphEraseEventMemorySize)
            std::memcpy(&sender, reinterpret_cast<const char *>(event) + kGraphEraseEventSize,
                        sizeof(sender));
        held = heldErasure(id, quint64(copyEvent<GraphWritingEraseEvent>(event).uniqueId), sender);
        break;
    }
    default:
        // The pointer only matters while it moves: it never waits.
        if (BoardView *view = readyView(id))
            view->handleGraphEvent(event, length);
        return;
    }
    if (!isRebuilding()) {
        route(held, true);
        return;
    }
    const Admission admission = admit(id, senderOf(held));
    if (admission != Admitted) {
        countDrop(id, admission);
        return;
    }
    m_behind.append(held);
}

void BoardViewManager::route(const Held &held, bool live)
{
    const short id = held.boardId;
    BoardView *view = readyView(id);
    if (view && !m_queues.contains(id) && (!live || takeLiveTurn())) {
        apply(view, held, live);
        return;
    }
    // Beyond this turn's live share it is drawn as the queue would draw it.
    if (view && live && passesQueue(id, held)) {
        apply(view, held, takeLiveTurn());
        return;
    }
    // Recorded strokes for a ready board that is still drawing what it held go behind
    // them whatever their number: they drain like the rest of the snapshot.
    enqueue(id, held, !live && view != nullptr);
    if (view && m_queues.contains(id))
        startDraining(id);
}

bool BoardViewManager::passesQueue(short id, const Held &held) const
{
    // A segment's ink lies at its place whenever it is drawn, so it need not wait behind
    // other members' segments; it keeps its place behind its own member's and behind any
    // erasure.
    const auto queue = m_queues.constFind(id);
    const quint32 writer = held.userId;
    return held.prompt && held.place != 0 && !isErasure(held) && queue != m_queues.constEnd() &&
           queue->erasures == 0 && !m_holds.contains(qMakePair(id, writer));
}

bool BoardViewManager::takeLiveTurn()
{
    if (m_liveThisTurn == 0)
        QTimer::singleShot(0, this, [this] { m_liveThisTurn = 0; });
    return ++m_liveThisTurn <= kLiveEventsATurn;
}

void BoardViewManager::enqueue(short id, const Held &held, bool unbounded)
{
    auto it = m_queues.find(id);
    const quint64 stroke = held.uniqueId();
    // An erased stroke is drawn no more, and a second erasure changes nothing.
    if (it != m_queues.end() && it->erased.contains(stroke))
        return;
    // An erasure of held ink always makes room.
    const bool freesRoom = isErasure(held) && it != m_queues.end() && it->inked.contains(stroke);
    const Admission admission = admit(id, senderOf(held), unbounded || freesRoom);
    if (admission != Admitted) {
        countDrop(id, admission);
        return;
    }
    if (it == m_queues.end())
        it = m_queues.insert(id, BoardQueue());
    BoardQueue &queue = *it;
    if (freesRoom) {
        // The segments held go with their stroke; what comes of it later goes too, as a
        // board that drew them would drop it.
        const int freed = queue.segments.take(stroke);
        queue.dead += freed;
        release(id, quint32(stroke), freed);
        queue.inked.remove(stroke);
        queue.erased.insert(stroke);
        if (queue.dead >= kLeastCompaction && queue.dead > queue.live())
            compact(queue);
    } else if (!isErasure(held)) {
        ++queue.segments[stroke];
        if (!(held.flags & BoardWritingData::Hover))
            queue.inked.insert(stroke);
    }
    queue.erasures += isErasure(held);
    queue.events.append(held);
}

BoardViewManager::Admission BoardViewManager::admit(short id, quint32 member, bool unbounded)
{
    Hold &hold = m_holds[qMakePair(id, member)];
    // Ids no board has share a bound of their own: a board of the class is never crowded
    // out by them.
    const bool elsewhere = !m_boards.contains(id);
    HeldElsewhere *held = elsewhere ? &m_heldElsewhere[member] : nullptr;
    if (!unbounded) {
        Admission refusal = Admitted;
        if (held &&
            (held->events >= kHeldEvents || (hold.elsewhere == 0 && held->ids >= kHeldBoards)))
            refusal = OverElsewhere;
        else if (hold.events >= kHeldEventsPerBoard)
            refusal = OverBoard;
        if (refusal != Admitted) {
            if (hold.events == 0)
                m_holds.remove(qMakePair(id, member));
            return refusal;
        }
    }
    ++hold.events;
    if (held) {
        held->ids += hold.elsewhere == 0;
        ++hold.elsewhere;
        ++held->events;
    }
    return Admitted;
}

void BoardViewManager::release(short id, quint32 member, int count)
{
    if (count <= 0)
        return;
    const auto it = m_holds.find(qMakePair(id, member));
    if (it == m_holds.end())
        return;
    const int released = qMin(count, it->events);
    it->events -= released;
    const int elsewhere = qMin(released, it->elsewhere);
    if (elsewhere > 0) {
        it->elsewhere -= elsewhere;
        const auto held = m_heldElsewhere.find(member);
        if (held != m_heldElsewhere.end()) {
            held->events -= elsewhere;
            held->ids -= it->elsewhere == 0;
            if (held->events <= 0)
                m_heldElsewhere.erase(held);
        }
    }
    if (it->events == 0)
        m_holds.erase(it);
}

void BoardViewManager::countDrop(short id, Admission admission)
{
    switch (admission) {
    case OverBoard:
        ++m_dropped[id];
        break;
    case OverElsewhere:
        ++m_droppedElsewhere;
        break;
    case Admitted:
        break;
    }
}

void BoardViewManager::logDrops(short id)
{
    const qint64 dropped = m_dropped.take(id);
    if (dropped > 0)
        qWarning() << dropped << "graph events for board" << id << "dropped beyond"
                   << kHeldEventsPerBoard << "held";
}

void BoardViewManager::compact(BoardQueue &queue)
{
    QVector<Held> kept;
    kept.reserve(queue.live());
    for (int i = queue.next; i < queue.events.size(); ++i) {
        const Held &held = queue.events.at(i);
        if (isErasure(held) || !queue.erased.contains(held.uniqueId()))
            kept.append(held);
    }
    queue.events = kept;
    queue.next = 0;
    queue.dead = 0;
}

void BoardViewManager::startDraining(short id)
{
    if (!m_draining.contains(id))
        m_draining.append(id);
    scheduleSlice();
}

void BoardViewManager::drainOne()
{
    const short id = m_draining.first();
    BoardView *view = readyView(id);
    const auto it = m_queues.find(id);
    if (!view || it == m_queues.end()) {
        m_draining.removeFirst();
        return;
    }
    BoardQueue &queue = *it;
    const Held held = queue.events.at(queue.next++);
    bool drawn = true;
    if (isErasure(held)) {
        --queue.erasures;
        release(id, senderOf(held));
    } else if (queue.erased.contains(held.uniqueId())) {
        --queue.dead;
        drawn = false;
    } else {
        release(id, senderOf(held));
        const auto segments = queue.segments.find(held.uniqueId());
        if (segments != queue.segments.end() && --*segments == 0) {
            queue.segments.erase(segments);
            queue.inked.remove(held.uniqueId());
        }
    }
    if (queue.waiting() == 0) {
        m_draining.removeFirst();
        forgetQueue(id);
    }
    if (drawn)
        apply(view, held, false);
}

void BoardViewManager::forgetQueue(short id)
{
    const auto it = m_queues.find(id);
    if (it == m_queues.end())
        return;
    for (int i = it->next; i < it->events.size(); ++i) {
        const Held &held = it->events.at(i);
        if (isErasure(held) || !it->erased.contains(held.uniqueId()))
            release(id, senderOf(held));
    }
    m_queues.erase(it);
    logDrops(id);
}

void BoardViewManager::apply(BoardView *view, const Held &held, bool live)
{
    if (isErasure(held)) {
        GraphWritingEraseEvent erasure = {};
        erasure.type = GraphEventErase;
        erasure.boardId = held.boardId;
        erasure.uniqueId = qint64(held.uniqueId());
        view->handleGraphEvent(&erasure, int(sizeof(erasure)));
    } else if (live) {
        // The writer's marker follows a stroke being drawn.
        view->handleGraphEvent(&held, int(sizeof(GraphWritingWriteEvent)), held.place);
    } else {
        view->handleWritingWriteEvent(&held, held.place);
    }
}

void BoardViewManager::processPendingGraphEvents(BoardView *view)
{
    if (!view)
        return;
    const short id = view->getId();
    // Only the view registered under the id takes its events.
    if (m_boards.value(id) != view || !m_queues.contains(id))
        return;
    startDraining(id);
    // A board that held little shows it at once.
    if (!m_inSlice)
        processSlice();
}

void BoardViewManager::synchronizeGraphEvent(const GraphSnapshot &snapshot, quint64 firstPlace)
{
    // A snapshot still being read or drawn is superseded; what came behind it came before
    // this one and waits for its boards.
    cancelReading();
    m_snapshot.reset();
    m_snapshotNext = 0;
    for (int i = m_behindNext; i < m_behind.size(); ++i) {
        const short id = m_behind.at(i).boardId;
        release(id, senderOf(m_behind.at(i)));
        enqueue(id, m_behind.at(i), false);
        if (readyView(id) && m_queues.contains(id))
            startDraining(id);
    }
    m_behindNext = m_behind.size();
    clearBehind();

    BoardGlobalData *global = BoardGlobalData::getInstance();
    // No local stroke is numbered before the user's last one in the room is known.
    global->awaitUnitIdBase();
    const int self = global->getUserId();
    const QSet<int> teachers = global->teacherIds();
    auto cancel = std::make_shared<std::atomic_bool>(false);
    m_cancel = cancel;
    m_reading = true;
    m_announced = false;
    const quint64 generation = ++m_generation;
    m_reader.start([this, snapshot, firstPlace, self, teachers, cancel, generation] {
        std::shared_ptr<SurvivingStrokes> read =
            readSnapshot(snapshot, firstPlace, self, teachers, *cancel);
        if (!read)
            return;
        QMetaObject::invokeMethod(
            this, [this, generation, read] { onSnapshotRead(generation, read); },
            Qt::QueuedConnection);
    });
}

void BoardViewManager::onSnapshotRead(quint64 generation, std::shared_ptr<SurvivingStrokes> read)
{
    if (generation != m_generation || !m_reading)
        return;
    m_reading = false;
    m_cancel.reset();
    if (read->malformed > 0)
        qWarning() << read->malformed << "recorded graph events too short for their kind dropped";
    // The local user's next stroke continues after its last one in the room.
    BoardGlobalData::getInstance()->setUnitIdBase(read->highestOwnUnit);
    m_snapshot = std::move(read);
    m_snapshotNext = 0;
    if (!m_inSlice)
        processSlice();
}

void BoardViewManager::scheduleSlice()
{
    if (!m_slice.isActive())
        m_slice.start();
}

void BoardViewManager::processSlice()
{
    m_inSlice = true;
    // While the room's events wait to be told, the class's acts among them come first.
    const int sliceMs =
        ZoneFrameWrapper::GetInstance()->hasPendingRoomEvents() ? kBusySliceMs : kSliceMs;
    QElapsedTimer clock;
    clock.start();
    for (int count = 1;; ++count) {
        if (count % kEventsPerClockRead == 0 && clock.elapsed() >= sliceMs) {
            m_inSlice = false;
            scheduleSlice();
            return;
        }
        // What was held came before the snapshot, which came before what waits behind it.
        if (!m_draining.isEmpty()) {
            drainOne();
        } else if (m_reading) {
            break;
        } else if (m_snapshot && m_snapshotNext < m_snapshot->writes.size()) {
            // A copy: drawing may end the rebuild (a board that leaves the class).
            const Held next = m_snapshot->writes[m_snapshotNext++];
            route(next, false);
        } else if (m_snapshot) {
            m_snapshot.reset();
        } else if (m_behindNext < m_behind.size()) {
            const Held next = m_behind.at(m_behindNext++);
            release(next.boardId, senderOf(next));
            route(next, true);
        } else {
            break;
        }
    }
    m_inSlice = false;
    if (isSynchronizing())
        return;
    clearBehind();
    if (!m_announced) {
        m_announced = true;
        emit synchronized();
    }
}

void BoardViewManager::clearBehind()
{
    for (int i = m_behindNext; i < m_behind.size(); ++i)
        release(m_behind.at(i).boardId, senderOf(m_behind.at(i)));
    m_behind.clear();
    m_behindNext = 0;
    // What was dropped behind the room's strokes for an id that holds nothing now.
    for (const short id : m_dropped.keys()) {
        if (!m_queues.contains(id))
            logDrops(id);
    }
}

void BoardViewManager::cancelReading()
{
    if (m_cancel)
        *m_cancel = true;
    m_cancel.reset();
    m_reading = false;
    ++m_generation;
}

void BoardViewManager::reset()
{
    for (BoardView *view : qAsConst(m_boards)) {
        if (view)
            disconnect(view, &BoardView::ready, this, nullptr);
    }
    m_boards.clear();
    cancelReading();
    m_snapshot.reset();
    m_snapshotNext = 0;
    clearBehind();
    for (const short id : m_queues.keys())
        forgetQueue(id);
    for (const short id : m_dropped.keys())
        logDrops(id);
    if (m_droppedElsewhere > 0)
        qWarning() << m_droppedElsewhere << "graph events dropped beyond" << kHeldEvents
                   << "held for" << kHeldBoards << "board ids without a board";
    m_droppedElsewhere = 0;
    m_holds.clear();
    m_heldElsewhere.clear();
    m_draining.clear();
    m_slice.stop();
    m_announced = true;
}

} // namespace LS
