#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"

#include <QPointer>

namespace LS {

class BoardSelectionIndicator;

// The topmost layer: selection frames, object toolbars, the rubber band and the remote
// pointer.
class BoardBoundingLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardBoundingLayer(BoardScene *scene);

    // A new rubber band in place of the current one.
    BoardSelectionIndicator *createAdjustSelection();
    BoardSelectionIndicator *createRemoveSelection();
    BoardSelectionIndicator *getSelectionIndicator() const;

private:
    BoardSelectionIndicator *createSelection(int type);

    QPointer<BoardSelectionIndicator> m_selectionIndicator;
};

} // namespace LS
