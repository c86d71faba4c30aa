#include "BoardViewManager.h"

#include "ClassroomWindow/Board/BoardGlobalData.h"
#include "ClassroomWindow/Board/BoardView.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace LS {
namespace {

template<typename Event> Event copyEvent(const GraphEvent *event)
{
    Event copy = {};
    std::memcpy(&copy, event, sizeof(copy));
    return copy;
}

} // namespace

BoardViewManager *BoardViewManager::getInstance()
{
    static BoardViewManager manager;
    return &manager;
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
    BoardView *view = m_boards.value(id);
    if (view && view->isReady()) {
        view->handleGraphEvent(event, length);
        return;
    }
    // The pointer only matters while it moves; strokes and erasures wait for the board.
    switch (event->type) {
    case GraphEventErase:
        m_pendingErases[id].append(copyEvent<GraphWritingEraseEvent>(event));
        break;
    case GraphEventWrite:
        m_pendingWrites[id].append(copyEvent<GraphWritingWriteEvent>(event));
        break;
    default:
        break;
    }
}

void BoardViewManager::processPendingGraphEvents(BoardView *view)
{
    if (!view)
        return;
    const short id = view->getId();
    // Only the view registered under the id takes its events.
    if (m_boards.value(id) != view)
        return;
    const QVector<GraphWritingWriteEvent> writes = m_pendingWrites.take(id);
    const QVector<GraphWritingEraseEvent> erases = m_pendingErases.take(id);
    if (writes.isEmpty())
        return;
    QSet<quint64> erased;
    for (const GraphWritingEraseEvent &erase : erases)
        erased.insert(static_cast<quint64>(erase.uniqueId));
    for (const GraphWritingWriteEvent &write : writes) {
        if (!erased.contains(write.uniqueId()))
            view->handleWritingWriteEvent(&write);
    }
}

void BoardViewManager::deliverWrite(const GraphWritingWriteEvent &event)
{
    const short id = event.boardId;
    BoardView *view = m_boards.value(id);
    if (view && view->isReady())
        view->handleWritingWriteEvent(&event);
    else
        m_pendingWrites[id].append(event);
}

void BoardViewManager::synchronizeGraphEvent(const QMultiMap<int, QByteArray> &map)
{
    const int self = BoardGlobalData::getInstance()->getUserId();
    QSet<quint64> erased;
    QVector<GraphWritingWriteEvent> writes;
    writes.reserve(map.size());
    qint32 highestOwnUnit = 0;
    // Writers in ascending order of uid, each one's events newest first.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QByteArray &data = it.value();
        if (data.isEmpty())
            continue;
        const auto type = static_cast<quint8>(data.at(0));
        if (type == GraphEventErase) {
            if (data.size() < kGraphEraseEventSize) {
                qWarning() << "recorded erase event of" << data.size() << "bytes dropped";
                continue;
            }
            const auto uniqueId =
                static_cast<quint64>(copyEvent<GraphWritingEraseEvent>(
                                         reinterpret_cast<const GraphEvent *>(data.constData()))
                                         .uniqueId);
            // The room records whatever anybody sent.
            if (BoardGlobalData::getInstance()->mayErase(it.key(), uniqueId))
                erased.insert(uniqueId);
        } else if (type == GraphEventWrite) {
            const QByteArray record =
                widenWriteEvent(quint32(it.key()), data.constData(), data.size());
            if (record.isEmpty())
                continue;
            const auto write = copyEvent<GraphWritingWriteEvent>(
                reinterpret_cast<const GraphEvent *>(record.constData()));
            if (it.key() == self)
                highestOwnUnit = std::max(highestOwnUnit, static_cast<qint32>(write.unitId));
            writes.append(write);
        }
    }
    // The local user's next stroke continues after its last one in the room.
    BoardGlobalData::getInstance()->setUnitIdBase(highestOwnUnit);
    // Reversed: writers in descending order, each one's segments in the order drawn.
    std::reverse(writes.begin(), writes.end());
    for (const GraphWritingWriteEvent &write : qAsConst(writes)) {
        if (!erased.contains(write.uniqueId()))
            deliverWrite(write);
    }
}

bool BoardViewManager::hasPendingGraphEvents(short id) const
{
    return m_pendingWrites.contains(id) || m_pendingErases.contains(id);
}

void BoardViewManager::reset()
{
    for (BoardView *view : qAsConst(m_boards)) {
        if (view)
            disconnect(view, &BoardView::ready, this, nullptr);
    }
    m_boards.clear();
    m_pendingWrites.clear();
    m_pendingErases.clear();
}

} // namespace LS
