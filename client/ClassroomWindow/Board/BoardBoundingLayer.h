#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"

namespace LS {

// The topmost layer: selection frames, object toolbars and the remote pointer.
class BoardBoundingLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardBoundingLayer(BoardScene *scene);
};

} // namespace LS
