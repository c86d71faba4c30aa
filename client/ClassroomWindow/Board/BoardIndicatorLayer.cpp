/*
 * Constructs the markers' layer by handing the scene to BoardLayer.
 */
#include "BoardIndicatorLayer.h"

namespace LS {

BoardIndicatorLayer::BoardIndicatorLayer(BoardScene *scene) : BoardLayer(false, scene) {}

} // namespace LS
