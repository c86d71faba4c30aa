/*
 * Constructs a marker by handing its layer to the BoardLayerObject base.
 */
#include "BoardIndicator.h"

#include "ClassroomWindow/Board/BoardIndicatorLayer.h"

namespace LS {

BoardIndicator::BoardIndicator(BoardIndicatorLayer *layer) : BoardLayerObject(false, layer) {}

} // namespace LS
