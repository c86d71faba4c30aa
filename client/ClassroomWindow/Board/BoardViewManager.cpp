#include "BoardViewManager.h"

#include "ClassroomWindow/Board/BoardView.h"

namespace LS {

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
}

void BoardViewManager::removeBoard(BoardView *view)
{
    if (!view)
        return;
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

void BoardViewManager::reset()
{
    m_boards.clear();
}

} // namespace LS
