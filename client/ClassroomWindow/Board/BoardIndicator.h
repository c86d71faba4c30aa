#pragma once

#include "ClassroomWindow/Board/BoardLayerObject.h"

namespace LS {

class BoardIndicatorLayer;

// A marker in the indicator layer, placed in scene coordinates.
class BoardIndicator : public BoardLayerObject
{
    Q_OBJECT
public:
    explicit BoardIndicator(BoardIndicatorLayer *layer);
};

} // namespace LS
