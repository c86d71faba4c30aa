#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/GraphEvent.h"

#include <QHash>
#include <QMultiMap>
#include <QObject>
#include <QVector>

namespace LS {

class BoardView;

// Every live board under its board id, the board tool they all share, and the routing
// of graph events to the boards: events for a board that is not ready yet are held and
// replayed when it is.
class BoardViewManager : public QObject
{
    Q_OBJECT
public:
    static BoardViewManager *getInstance();

    // A view registers when it gets its id and takes the current tool.
    void addBoard(BoardView *view);
    void removeBoard(BoardView *view);
    BoardAction getAction() const { return m_action; }
    void setAction(BoardAction action);

    // One live event of `length` bytes in the board's form (a write event widened with
    // its writer's uid, see toBoardGraphEvent).
    void dispatchGraphEvent(const GraphEvent *event, int length);
    // The room's recorded events by writer, each writer's newest first.
    void synchronizeGraphEvent(const QMultiMap<int, QByteArray> &map);
    bool hasPendingGraphEvents(short id) const;

    // Forgets every board and every held event; the tool stays.
    void reset();

private:
    BoardViewManager() = default;

    void processPendingGraphEvents(BoardView *view);
    // Drawn at once when its board is ready, held otherwise.
    void deliverWrite(const GraphWritingWriteEvent &event);

    BoardAction m_action = BoardActionNone;
    QHash<short, BoardView *> m_boards;
    // Per board id, in arrival order.
    QHash<short, QVector<GraphWritingWriteEvent>> m_pendingWrites;
    QHash<short, QVector<GraphWritingEraseEvent>> m_pendingErases;
};

} // namespace LS
