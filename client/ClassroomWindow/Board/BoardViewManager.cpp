#include "BoardViewManager.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardView.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

namespace LS {

// What survives of a snapshot: the segments of strokes no erasure removed, in the order
// they are drawn, and the local user's highest stroke id.
struct SurvivingStrokes
{
    QVector<GraphWritingWriteEvent> writes;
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

bool isErasure(const GraphWritingWriteEvent &held)
{
    return held.type == GraphEventErase;
}

GraphWritingWriteEvent heldErasure(short boardId, quint64 stroke)
{
    GraphWritingWriteEvent held = {};
    held.type = GraphEventErase;
    held.boardId = boardId;
    held.unitId = quint32(stroke >> 32);
    held.userId = quint32(stroke);
    return held;
}

// Reads the snapshot in one pass from its end, so that writers come in descending order of
// uid and each one's segments in the order drawn; an erasure removes its stroke wherever it
// stands in the log, so the writes are sifted once the pass has seen every erasure. Null when
// cancelled.
std::shared_ptr<SurvivingStrokes> readSnapshot(const GraphSnapshot &snapshot,
                                               int self,
                                               const QSet<int> &teachers,
                                               const std::atomic_bool &cancel)
{
    auto read = std::make_shared<SurvivingStrokes>();
    // One block for every write, given back once the survivors are known.
    read->writes.reserve(snapshot.size());
    QSet<quint64> erased;
    for (int i = snapshot.size() - 1; i >= 0; --i) {
        if (i % kEventsPerCancelCheck == 0 && cancel.load())
            return nullptr;
        const int length = snapshot.length(i);
        if (length == 0)
            continue;
        const char *data = snapshot.data(i);
        const qint32 uid = snapshot.uid(i);
        const auto type = static_cast<quint8>(data[0]);
        if (type == GraphEventErase) {
            if (length < kGraphEraseEventSize) {
                ++read->malformed;
                continue;
            }
            const auto stroke =
                static_cast<quint64>(copyEvent<GraphWritingEraseEvent>(data).uniqueId);
            // The room records whatever anybody sent.
            if (BoardGlobalData::mayErase(uid, stroke, teachers.contains(uid)))
                erased.insert(stroke);
        } else if (type == GraphEventWrite) {
            GraphWritingWriteEvent write;
            if (!readWriteEvent(quint32(uid), data, length, write)) {
                ++read->malformed;
                continue;
            }
            if (uid == self)
                read->highestOwnUnit = std::max(read->highestOwnUnit, qint32(write.unitId));
            read->writes.append(write);
        }
    }
    if (!erased.isEmpty()) {
        const auto survivors = std::remove_if(read->writes.begin(), read->writes.end(),
                                              [&erased](const GraphWritingWriteEvent &write) {
                                                  return erased.contains(write.uniqueId());
                                              });
        read->writes.erase(survivors, read->writes.end());
    }
    read->writes.squeeze();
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

void BoardViewManager::dispatchGraphEvent(const GraphEvent *event, int length)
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
        held = copyEvent<Held>(event);
        break;
    case GraphEventErase:
        held = heldErasure(id, quint64(copyEvent<GraphWritingEraseEvent>(event).uniqueId));
        break;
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
    if (m_behind.size() - m_behindNext >= kHeldEventsPerBoard) {
        ++m_behindDropped;
        return;
    }
    m_behind.append(held);
}

void BoardViewManager::route(const Held &held, bool live)
{
    const short id = held.boardId;
    BoardView *view = readyView(id);
    if (view && !m_queues.contains(id)) {
        apply(view, held, live);
        return;
    }
    // Recorded strokes for a ready board that is still drawing what it held go behind
    // them whatever their number: they drain like the rest of the snapshot.
    enqueue(id, held, !live && view != nullptr);
    if (view && m_queues.contains(id))
        startDraining(id);
}

void BoardViewManager::enqueue(short id, const Held &held, bool unbounded)
{
    // Ids no board has registered share what is left; a board of the class is never
    // crowded out by them.
    const bool shared = !m_boards.contains(id);
    const bool sharedFull = shared && m_heldCount >= kHeldEvents;
    auto it = m_queues.find(id);
    if (it == m_queues.end()) {
        if (!unbounded && shared && (m_queues.size() >= kHeldBoards || sharedFull)) {
            ++m_droppedElsewhere;
            return;
        }
        it = m_queues.insert(id, BoardQueue());
    }
    BoardQueue &queue = *it;
    const quint64 stroke = held.uniqueId();
    // An erased stroke is drawn no more, and a second erasure changes nothing.
    if (queue.erased.contains(stroke))
        return;
    // An erasure of held segments always makes room.
    const bool freesRoom = isErasure(held) && queue.segments.contains(stroke);
    if (!unbounded && !freesRoom && (queue.live() >= kHeldEventsPerBoard || sharedFull)) {
        ++queue.dropped;
        return;
    }
    if (isErasure(held)) {
        const int freed = queue.segments.take(stroke);
        queue.dead += freed;
        m_heldCount -= freed;
        queue.erased.insert(stroke);
        if (queue.dead >= kLeastCompaction && queue.dead > queue.live())
            compact(queue);
    } else {
        ++queue.segments[stroke];
    }
    queue.events.append(held);
    ++m_heldCount;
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
        --m_heldCount;
    } else if (queue.erased.contains(held.uniqueId())) {
        --queue.dead;
        drawn = false;
    } else {
        --m_heldCount;
        const auto segments = queue.segments.find(held.uniqueId());
        if (segments != queue.segments.end() && --*segments == 0)
            queue.segments.erase(segments);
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
    if (it->dropped > 0)
        qWarning() << it->dropped << "graph events for board" << id << "dropped beyond"
                   << kHeldEventsPerBoard << "held";
    m_heldCount -= it->live();
    m_queues.erase(it);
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
        view->handleGraphEvent(&held, int(sizeof(held)));
    } else {
        view->handleWritingWriteEvent(&held);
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

void BoardViewManager::synchronizeGraphEvent(const GraphSnapshot &snapshot)
{
    // A snapshot still being read or drawn is superseded; what came behind it came before
    // this one and waits for its boards.
    cancelReading();
    m_snapshot.reset();
    m_snapshotNext = 0;
    for (int i = m_behindNext; i < m_behind.size(); ++i) {
        const short id = m_behind.at(i).boardId;
        enqueue(id, m_behind.at(i), false);
        if (readyView(id) && m_queues.contains(id))
            startDraining(id);
    }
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
    m_reader.start([this, snapshot, self, teachers, cancel, generation] {
        std::shared_ptr<SurvivingStrokes> read = readSnapshot(snapshot, self, teachers, *cancel);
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
    QElapsedTimer clock;
    clock.start();
    for (int count = 1;; ++count) {
        if (count % kEventsPerClockRead == 0 && clock.elapsed() >= kSliceMs) {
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
            const Held next = m_snapshot->writes.at(m_snapshotNext++);
            route(next, false);
        } else if (m_snapshot) {
            m_snapshot.reset();
        } else if (m_behindNext < m_behind.size()) {
            const Held next = m_behind.at(m_behindNext++);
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
    if (m_behindDropped > 0)
        qWarning() << m_behindDropped << "graph events dropped beyond" << kHeldEventsPerBoard
                   << "waiting behind the room's strokes";
    m_behind.clear();
    m_behindNext = 0;
    m_behindDropped = 0;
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
    if (m_droppedElsewhere > 0)
        qWarning() << m_droppedElsewhere << "graph events dropped beyond" << kHeldEvents
                   << "held for" << kHeldBoards << "board ids without a board";
    m_droppedElsewhere = 0;
    m_heldCount = 0;
    m_draining.clear();
    m_slice.stop();
    m_announced = true;
}

} // namespace LS
