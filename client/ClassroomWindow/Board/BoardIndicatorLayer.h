#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"

namespace LS {

// The layer of the pointer and writer markers; its children use scene coordinates.
class BoardIndicatorLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardIndicatorLayer(BoardScene *scene);
};

} // namespace LS
