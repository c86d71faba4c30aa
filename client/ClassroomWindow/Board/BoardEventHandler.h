#pragma once

#include "ClassroomWindow/Board/BoardEventSender.h"

namespace LS {

class BoardScene;
class BoardSyncEvent;
class BoardView;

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

private:
    BoardView *m_view;
    BoardScene *m_scene;
    static bool m_synchronizationFinished;
};

} // namespace LS
