#include "BoardBoundingLayer.h"

namespace LS {

BoardBoundingLayer::BoardBoundingLayer(BoardScene *scene) : BoardLayer(true, scene) {}

} // namespace LS
