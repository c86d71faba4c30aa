#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"

#include <QHash>
#include <QObject>

namespace LS {

class BoardView;

// Every live board under its board id, and the board tool they all share.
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
    // Forgets every board; the tool stays.
    void reset();

private:
    BoardViewManager() = default;

    BoardAction m_action = BoardActionNone;
    QHash<short, BoardView *> m_boards;
};

} // namespace LS
