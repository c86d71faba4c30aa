#pragma once

#include "ClassroomWindow/Board/BoardEventSender.h"

#include <QPointF>

namespace LS {

class BoardScene;
class BoardSyncEvent;
class BoardView;
struct BoardWritingData;
struct GraphPointerEvent;
struct GraphWritingEraseEvent;
struct GraphWritingWriteEvent;

enum BoardSyncType {
    BoardSyncClear = 1,
    BoardSyncDelete = 2,
    BoardSyncUpdate = 3,
};

// One per board view: turns the board's local changes into sync data and the room's
// sync data into board objects.
class BoardEventHandler : public BoardEventSender
{
    Q_OBJECT
public:
    BoardEventHandler(BoardScene *scene, BoardView *view);

    // False while the classroom applies a key-value snapshot of the room.
    static void setSynchronizationFinished(bool finished);
    static bool isSynchronizationFinished();

    void handleBoardSyncEvent(BoardSyncType type, unsigned int key, const BoardSyncEvent *event);

    // A live graph event of another participant, `length` bytes in the board's form; one
    // shorter than its kind needs is dropped.
    void handleGraphEvent(const GraphEvent *event, int length);
    void handleWritingWriteEvent(const GraphWritingWriteEvent *event);
    void handleWritingEraseEvent(const GraphWritingEraseEvent *event);
    void handlePointerEvent(const GraphPointerEvent *event);

private slots:
    void sendPointerShow();
    void sendPointerHide();
    void sendPointerMove(const QPointF &position);
    void sendWritingWrite(const LS::BoardWritingData &data);
    void sendWritingErase(qlonglong uniqueId);

private:
    void sendPointer(quint16 page, qint32 x, qint32 y);

    BoardView *m_view;
    BoardScene *m_scene;
    static bool m_synchronizationFinished;
};

} // namespace LS
