#include "BoardEventHandler.h"

#include "ClassroomWindow/Board/BoardView.h"

namespace LS {

bool BoardEventHandler::m_synchronizationFinished = false;

BoardEventHandler::BoardEventHandler(BoardScene *scene, BoardView *view)
    : BoardEventSender(view), m_view(view), m_scene(scene)
{
}

void BoardEventHandler::setSynchronizationFinished(bool finished)
{
    m_synchronizationFinished = finished;
}

bool BoardEventHandler::isSynchronizationFinished()
{
    return m_synchronizationFinished;
}

void BoardEventHandler::handleBoardSyncEvent(BoardSyncType, unsigned int, const BoardSyncEvent *) {}

} // namespace LS
