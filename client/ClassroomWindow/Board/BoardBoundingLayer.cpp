/*
 * Holds the board's frames and keeps at most one current rubber band, made for either adjusting or
 * removing.
 */
#include "BoardBoundingLayer.h"

#include "ClassroomWindow/Board/BoardSelectionIndicator.h"

namespace LS {

BoardBoundingLayer::BoardBoundingLayer(BoardScene *scene) : BoardLayer(true, scene) {}

BoardSelectionIndicator *BoardBoundingLayer::createAdjustSelection()
{
    return createSelection(BoardSelectionIndicator::Adjust);
}

BoardSelectionIndicator *BoardBoundingLayer::createRemoveSelection()
{
    return createSelection(BoardSelectionIndicator::Remove);
}

BoardSelectionIndicator *BoardBoundingLayer::getSelectionIndicator() const
{
    return m_selectionIndicator;
}

BoardSelectionIndicator *BoardBoundingLayer::createSelection(int type)
{
    // deleteLater() lets the old band finish an event it may be handling. The QPointer turns null
    // if the band is deleted elsewhere, so no stale pointer is used here.
    if (m_selectionIndicator)
        m_selectionIndicator->deleteLater();
    m_selectionIndicator =
        new BoardSelectionIndicator(static_cast<BoardSelectionIndicator::Type>(type), this);
    return m_selectionIndicator;
}

} // namespace LS
